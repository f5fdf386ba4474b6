/*
 * Exercises the Player end to end against a real database file, WAV files of a 440 Hz tone written
 * into a temporary folder, and an ALSA capture that records what reaches the output device. The
 * PlayerTest fixture creates the database and music folder before any Player exists, so tests can
 * seed rows and settings that the Player reads when start() constructs it; restart() destroys and
 * rebuilds it to check what was persisted. Play counts, skips and history are read through the
 * fixture's own Database connection, so the tests see only what the Player has actually written.
 * Listener classes record status, view and playback events, separating those delivered at once
 * from those that arrive through the message loop.
 */
#include "library/DatabaseSettings.h"
#include "PlaybackSignals.h"

#include "core/Settings.h"
#include "library/Database.h"
#include "library/Statement.h"
#include "metadata/Tags.h"
#include "playback/Player.h"
#include "support/AlsaCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/SongRows.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zelvo
{
namespace
{
using SongId = Player::SongId;
using Ids = std::vector<SongId>;
namespace signals = test::signals;

// Sample rate of every generated song file; OpenFilesAddsAndPlaysWhatIsNotInTheLibrary expects the
// added song to report exactly this rate.
constexpr double songRate = 44100.0;

// Members are destroyed in reverse order of declaration, so player goes first and the temporary
// folder last, after everything that uses files inside it.
class PlayerTest : public ::testing::Test
{
protected:
    // Everything here happens before any Player exists, so the database file, its schema and the
    // analysis setting are already in place when start() opens the same file.
    PlayerTest()
    {
        dataFolder().createDirectory();
        music().createDirectory();
        // The Player later opens this same path through its own connection; rows and settings
        // written through db before start() are what it loads.
        db = std::make_unique<Database> (dataFolder().getChildFile ("library.db"));
        // Analysing the whole library would only compete with playback here.
        DatabaseSettings (*db).set ("analysis.background", "0");
    }

    // The Player is destroyed before db, capture and the temporary folder, so it stops using the
    // database file and the audio device before they are torn down.
    ~PlayerTest() override
    {
        player.reset();
    }

    // Paths inside the temporary folder; the directories exist only after the constructor has
    // created them.
    juce::File dataFolder() const { return temp.file ("data"); }
    juce::File music() const { return temp.file ("music"); }

    /** A song file of a 440 Hz tone and its library row. */
    SongId addSong (const juce::String& name, double seconds)
    {
        // Files are named after the title, so adding two songs with the same name would overwrite
        // the first file while leaving two rows.
        const auto file = music().getChildFile (name + ".wav");
        // EXPECT rather than ASSERT: a failed write is reported, but the row is still inserted and
        // the id returned.
        EXPECT_TRUE (test::writeWavFile (file, signals::tone (440.0, 0.3f, seconds, songRate), songRate));
        // The Player learns of the song only through this row; title and duration come from the
        // row, not from reading the file.
        return test::insertSong (*db, test::SongRow (file.getFullPathName()).withTitle (name).withDuration (seconds));
    }

    // Titles are numbered from 1, e.g. count 3 with the default prefix gives "song 1", "song 2",
    // "song 3"; a different prefix lets one test add several sets without file name clashes.
    Ids addSongs (int count, double seconds, const juce::String& prefix = "song ")
    {
        Ids ids;
        for (int i = 0; i < count; ++i)
            ids.push_back (addSong (prefix + juce::String (i + 1), seconds));
        return ids;
    }

    // A new settings view over the test's own connection, so each call reads what the Player has
    // written to the file so far.
    DatabaseSettings settings() { return DatabaseSettings (*db); }

    // Builds the Player from the database path and an artwork folder beside it; the Player opens
    // its own connection rather than sharing db.
    Player& start()
    {
        // The new Player is constructed before the assignment destroys any previous one, which is
        // why looping tests call player.reset() before starting again.
        player = std::make_unique<Player> (Player::Files { dataFolder().getChildFile ("library.db"), dataFolder().getChildFile ("artwork") });
        return *player;
    }

    void restart()
    {
        // The old Player is destroyed before the new one is built, so whatever it stores while
        // shutting down is what the new one loads.
        player.reset();
        start();
    }

    /** The row as stored, read through a connection of the test's own. */
    std::pair<int, int> playsAndSkips (SongId id)
    {
        // Looks the row up by id; a missing row gives {-1, -1}, which no stored counts can
        // produce.
        Statement row (*db, "SELECT play_count, skip_count FROM songs WHERE id = ?");
        row.bind (1, id);
        return row.step() ? std::pair<int, int> { (int) row.columnInt (0), (int) row.columnInt (1) } : std::pair<int, int> { -1, -1 };
    }

    int historyEntries (SongId id)
    {
        // COUNT(*) always yields one row, so -1 appears only if the step itself fails.
        Statement row (*db, "SELECT COUNT(*) FROM play_history WHERE song_id = ?");
        row.bind (1, id);
        return row.step() ? (int) row.columnInt (0) : -1;
    }

    /** Waits until the engine has taken the sought position over and plays on from it. */
    void seekAndSettle (double seconds)
    {
        // Waiting for a position strictly past the target shows the engine took the seek over and
        // has played on from it, not merely that the value was set.
        player->seek (seconds);
        EXPECT_TRUE (test::waitUntil ([&] { return player->position() > seconds; }));
    }

    /** Waits until the device has played on for this long. */
    bool playOn (double seconds)
    {
        // Time is measured in samples captured at the device's current rate, so it counts what the
        // device really played; with no open device this returns false and an ASSERT on it fails.
        auto* device = player->engine().deviceManager().getCurrentAudioDevice();
        return device != nullptr && capture.waitUntilPlayed (seconds, device->getCurrentSampleRate());
    }

    // Declared first so it is destroyed last, after every file user below.
    test::TempFolder temp;
    test::ScopedEnvironment environment;
    // Records what the output device plays; waitUntilPlayed and captured() read from it.
    test::AlsaCapture capture;
    std::unique_ptr<Database> db;
    // Declared last, so it is destroyed first among the members even without the explicit reset in
    // the destructor.
    std::unique_ptr<Player> player;
};

TEST_F (PlayerTest, NextAndPreviousFollowTheRepeatMode)
{
    // Three 10-second songs: long enough that none ends while a case is being set up and checked.
    const auto ids = addSongs (3, 10.0);
    auto& p = start();

    // One next or previous press: the repeat mode, the queue index it starts from, the position it
    // is pressed at, and the index expected afterwards.
    struct Case
    {
        const char* name;
        PlayQueue::Repeat repeat;
        int from;
        double at;
        bool next; // else previous
        int expectedIndex;
    };
    // The previous cases put the restart threshold between 2 s and 3.5 s: at 3.5 s previous
    // restarts index 1, at 2 s it goes back to index 0.
    const Case cases[] {
        { "next on the last, repeat off: nothing", PlayQueue::Repeat::off, 2, 1.0, true, 2 },
        { "next on the last, repeat all: first", PlayQueue::Repeat::all, 2, 1.0, true, 0 },
        { "next on the last, repeat one: first", PlayQueue::Repeat::one, 2, 1.0, true, 0 },
        { "previous after 3.5 s: restart", PlayQueue::Repeat::off, 1, 3.5, false, 1 },
        { "previous after 2 s: the one before", PlayQueue::Repeat::off, 1, 2.0, false, 0 },
        { "previous on the first, repeat off: restart", PlayQueue::Repeat::off, 0, 2.0, false, 0 },
        { "previous on the first, repeat one: restart", PlayQueue::Repeat::one, 0, 2.0, false, 0 },
        { "previous on the first, repeat all: last", PlayQueue::Repeat::all, 0, 2.0, false, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case sets its own repeat mode and replaces the whole queue, so no case depends on
        // the one before.
        p.queue().setRepeat (c.repeat);
        p.playSongs (ids, c.from, false);
        // Seeking and checking the position within 0.2 s makes sure the 2 s and 3.5 s cases are
        // really pressed on their own side of the threshold.
        seekAndSettle (c.at);
        ASSERT_NEAR (p.position(), c.at, 0.2);

        if (c.next)
            p.next();
        else
            p.previous();

        EXPECT_EQ (p.queue().currentIndex(), c.expectedIndex);
        EXPECT_EQ (p.currentSongId(), ids[(size_t) c.expectedIndex]);
        EXPECT_TRUE (p.isPlaying());
        // Only next on the last song with repeat off leaves the song where it was; e.g. "previous
        // after 3.5 s" has expectedIndex 1 equal to from 1, so moved is false, but it is a
        // previous press, stays is false, and the position must be under 0.5 because the song
        // restarted.
        const bool moved = c.expectedIndex != c.from;
        const bool stays = c.next && ! moved;
        EXPECT_EQ (p.position() < 0.5, ! stays);
    }
}

TEST_F (PlayerTest, PlaysAndSkipsAreCountedFromListening)
{
    // The 2 s song plays to its end; the two 4 s songs are left early and sought to their end.
    const auto whole = addSong ("whole", 2.0);
    const auto left = addSong ("left early", 4.0);
    const auto sought = addSong ("sought to the end", 4.0);
    auto& p = start();

    p.playSongs ({ whole, left, sought }, 0, false);

    // The first plays to its end and counts; the next follows by itself.
    ASSERT_TRUE (test::waitUntil ([&] { return p.currentSongId() == left; }, 5000));
    EXPECT_TRUE (p.isPlaying());
    // A song heard to its end counts one play and writes one history row.
    EXPECT_EQ (playsAndSkips (whole), std::make_pair (1, 0));
    EXPECT_EQ (historyEntries (whole), 1);

    // Left after half a second: a skip.
    ASSERT_TRUE (test::waitUntil ([&] { return p.position() >= 0.5; }));
    p.next();
    // Half a second heard, then next: the skip is already in the database when next() returns.
    EXPECT_EQ (playsAndSkips (left), std::make_pair (0, 1));

    // A seek to near the end adds nothing, so it ends without counting...
    ASSERT_TRUE (test::waitUntil ([&] { return p.position() >= 0.3; }));
    // Seeking from about 0.3 s to 3.5 s of a 4 s song means only about 0.8 s is actually heard
    // before it ends.
    p.seek (3.5);
    ASSERT_TRUE (test::waitUntil ([&] { return ! p.isPlaying(); }, 3000));
    // At the end of the queue the index stays on the last song rather than moving past it.
    EXPECT_EQ (p.queue().currentIndex(), 2); // the end of the queue: playback stops
    EXPECT_EQ (playsAndSkips (sought), std::make_pair (0, 0));

    // Play after the end starts it over as a new play: the one that ended
    // is settled as a skip, the new one counts once it has been heard.
    p.togglePlay();
    EXPECT_TRUE (p.isPlaying());
    // The play that ended without counting is settled as a skip the moment play starts it over.
    EXPECT_EQ (playsAndSkips (sought), std::make_pair (0, 1));
    ASSERT_TRUE (test::waitUntil ([&] { return playsAndSkips (sought).first == 1; }, 4000));

    // Destroying the Player while the new, counted play continues must not add a skip, so sought
    // stays at one play and one skip.
    player.reset();
    EXPECT_EQ (playsAndSkips (sought), std::make_pair (1, 1));
    EXPECT_EQ (playsAndSkips (whole), std::make_pair (1, 0));
}

TEST_F (PlayerTest, RepeatOneRestartsTheSongAndCountsEachPlay)
{
    // A 1.6 s song so a repeat comes quickly; "never" sits after it to show repeat one does not
    // move the queue on.
    const auto song = addSong ("again", 1.6);
    auto& p = start();
    p.queue().setRepeat (PlayQueue::Repeat::one);
    p.playSongs ({ song, addSong ("never", 2.0) }, 0, false);

    ASSERT_TRUE (test::waitUntil ([&] { return playsAndSkips (song).first == 1; }, 3000));

    // The restart begins a new play, which counts only after its own threshold.
    double last = p.position();
    // The lambda keeps the last sampled position between polls; a position below the previous
    // sample means the song wrapped back to its start.
    ASSERT_TRUE (test::waitUntil ([&] { const auto now = p.position(); const bool wrapped = now < last; last = now; return wrapped; }, 3000));
    // Straight after the wrap the new play is not counted yet, and the counts still show only the
    // first play.
    EXPECT_FALSE (p.playAccounting().isCounted());
    EXPECT_EQ (playsAndSkips (song), std::make_pair (1, 0));

    // The second play is counted on its own, giving two plays, no skips and one history row for
    // each play.
    ASSERT_TRUE (test::waitUntil ([&] { return playsAndSkips (song).first == 2; }, 3000));
    EXPECT_EQ (p.currentSongId(), song);
    EXPECT_EQ (p.queue().currentIndex(), 0);
    EXPECT_TRUE (p.isPlaying());
    EXPECT_EQ (playsAndSkips (song).second, 0);
    EXPECT_EQ (historyEntries (song), 2);
}

TEST_F (PlayerTest, RestoreKeepsKnownSongsAndLowersTheIndexForDroppedOnes)
{
    // Seven songs in a fresh database get ids 1 to 7; the assertion ties id 7 to the seventh
    // insert, so only 7 in the stored queue names a known song.
    const auto ids = addSongs (7, 3.0);
    ASSERT_EQ (ids.back(), 7);

    auto stored = settings();
    // Of the four stored entries only 7 exists in the library: 42 has no row, 0 is not an id and
    // "abc" is not a number; the test expects the stored index 2 to come down to 0, leaving 7
    // current.
    stored.set ("player.queue", "42,0,abc,7");
    stored.set ("player.queueIndex", "2");
    // Written with six decimals, the form the Player itself stores, as StateSurvivesARestart
    // checks.
    stored.set ("player.position", "1.250000");

    auto& p = start();
    EXPECT_EQ (p.queue().items(), Ids { 7 });
    EXPECT_EQ (p.queue().currentIndex(), 0);
    EXPECT_EQ (p.currentSongId(), 7);
    EXPECT_EQ (p.length(), 3.0);
    EXPECT_FALSE (p.isPlaying());
    // After the device has run 0.2 s, the restored song must still be exactly at 1.25 s, which
    // shows it was loaded paused and not started.
    ASSERT_TRUE (playOn (0.2));
    EXPECT_EQ (p.position(), 1.25); // loaded, paused, where it was
}

TEST_F (PlayerTest, StateSurvivesARestart)
{
    const auto ids = addSongs (4, 6.0);
    // The stored device state asks for 44100 Hz; after the restart the device is expected to
    // reopen at that rate.
    settings().set ("audio.device", test::AlsaCapture::defaultDeviceState (44100.0));
    double savedPosition = 0.0;
    {
        auto& p = start();
        p.playSongs (ids, 2, false);
        p.setVolume (0.3);
        p.setMuted (true);
        p.setRate (1.5);
        p.setKeylock (false);
        p.setEqGain (2, 4.5f);
        p.setEqEnabled (false);
        // Two steps from the starting mode give Repeat::one, stored as "2";
        // SettersLimitAndStoreTheirValues shows a third step wraps back to "0".
        p.cycleRepeat();
        p.cycleRepeat();
        seekAndSettle (2.5);
        // Pausing fades out; waiting until the device has played another 0.4 s lets the fade
        // finish before the position is read, so it no longer moves.
        p.togglePlay();
        ASSERT_TRUE (playOn (0.4)); // past the fade-out
        ASSERT_FALSE (p.isPlaying());
        // The position after the fade, which may lie past 2.5 s; this, not the seek target, is
        // what must come back.
        savedPosition = p.position();
        EXPECT_GT (savedPosition, 2.5);
    }
    // Destroys the Player, which stores its state, then builds a new one that reads it back.
    restart();
    auto& p = *player;

    EXPECT_EQ (p.queue().items(), ids);
    EXPECT_EQ (p.queue().currentIndex(), 2);
    EXPECT_EQ (p.currentSongId(), ids[2]);
    // The tolerance of 1e-4 allows for the position being stored as text with six decimals.
    EXPECT_NEAR (p.position(), savedPosition, 1e-4);
    EXPECT_FALSE (p.isPlaying());
    EXPECT_FLOAT_EQ ((float) p.volume(), 0.3f);
    EXPECT_TRUE (p.isMuted());
    EXPECT_EQ (p.rate(), 1.5);
    EXPECT_FALSE (p.isKeylockOn());
    EXPECT_EQ (p.eqGain (2), 4.5f);
    EXPECT_FALSE (p.isEqEnabled());
    EXPECT_EQ (p.repeatMode(), PlayQueue::Repeat::one);

    // The reopened device must be running at the rate held in "audio.device".
    auto* openDevice = p.engine().deviceManager().getCurrentAudioDevice();
    ASSERT_NE (openDevice, nullptr);
    EXPECT_EQ (openDevice->getCurrentSampleRate(), 44100.0);

    auto stored = settings();
    EXPECT_EQ (stored.get ("player.volume"), "0.300000");
    EXPECT_EQ (stored.get ("player.rate"), "1.500000");
    EXPECT_EQ (stored.get ("player.muted"), "1");
    EXPECT_EQ (stored.get ("player.keylock"), "0");
    EXPECT_EQ (stored.get ("player.repeat"), "2");
    // The queue is stored as the song ids joined by commas, in queue order.
    EXPECT_EQ (stored.get ("player.queue"), juce::String (ids[0]) + "," + juce::String (ids[1]) + ","
                                                + juce::String (ids[2]) + "," + juce::String (ids[3]));
    EXPECT_EQ (stored.get ("player.queueIndex"), "2");
    // Setting one band by hand turns the preset name into "Custom"; the ten gains are stored with
    // one decimal each.
    EXPECT_EQ (stored.get ("eq.preset"), "Custom");
    EXPECT_EQ (stored.get ("eq.gains"), "0.0,0.0,4.5,0.0,0.0,0.0,0.0,0.0,0.0,0.0");
    // The device state is stored as XML, so its attributes are checked after parsing.
    const auto device = juce::parseXML (stored.get ("audio.device"));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getStringAttribute ("audioOutputDeviceName"), "default");
    EXPECT_EQ (device->getDoubleAttribute ("audioDeviceRate"), 44100.0);
}

TEST_F (PlayerTest, SettersLimitAndStoreTheirValues)
{
    auto& p = start();

    struct Case
    {
        const char* name;
        std::function<void()> action;
        const char* key;
        juce::String value;
    };
    // The cases run in order on the same Player, so each starts from what the one before left; the
    // unknown preset leaves "Rock" from the case before it.
    const Case cases[] {
        { "volume above 1", [&] { p.setVolume (1.7); }, "player.volume", "1.000000" },
        { "volume below 0", [&] { p.setVolume (-2.0); }, "player.volume", "0.000000" },
        { "speed above 4", [&] { p.setRate (7.0); }, "player.rate", "4.000000" },
        { "speed below a quarter", [&] { p.setRate (0.1); }, "player.rate", "0.250000" },
        { "shuffle", [&] { p.setShuffle (true); }, "player.shuffle", "1" },
        { "repeat wraps", [&] { p.cycleRepeat(); p.cycleRepeat(); p.cycleRepeat(); }, "player.repeat", "0" },
        { "equaliser off", [&] { p.setEqEnabled (false); }, "eq.enabled", "0" },
        { "a preset", [&] { p.applyEqPreset ("Rock"); }, "eq.preset", "Rock" },
        { "an unknown preset", [&] { p.applyEqPreset ("No such preset"); }, "eq.preset", "Rock" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.action();
        EXPECT_EQ (p.settings().get (c.key), c.value);
        // Read once through the Player and once through the test's own connection: the value must
        // already be written to the database, not only held by the Player.
        EXPECT_EQ (settings().get (c.key), c.value); // written through to the database
    }

    // The gains left are those applied by the Rock preset; the unknown preset after it changed
    // none of them.
    EXPECT_EQ (p.settings().get ("eq.gains"), "2.0,3.0,0.5,-1.0,0.5,2.0,2.0,2.5,0.5,0.0");
    EXPECT_EQ (p.eqGain (1), 3.0f);
}

TEST_F (PlayerTest, ShuffleKeepsTheCurrentSongPlaying)
{
    const auto ids = addSongs (8, 10.0);
    auto& p = start();
    // Starts at ids[3] so that the current song is not already at the front of the queue.
    p.playSongs (ids, 3, false);
    ASSERT_TRUE (test::waitUntil ([&] { return p.position() >= 0.3; }));
    const double before = p.position();

    p.setShuffle (true);
    EXPECT_EQ (p.currentSongId(), ids[3]);
    // Shuffling puts the current song at index 0 and shuffles the rest behind it.
    EXPECT_EQ (p.queue().currentIndex(), 0);
    EXPECT_TRUE (std::is_permutation (p.queue().items().begin(), p.queue().items().end(), ids.begin()));
    // Since ids[3] is moved to the front, the shuffled order can never equal ids, so this check
    // cannot fail by chance.
    EXPECT_NE (p.queue().items(), ids);
    EXPECT_TRUE (p.isPlaying());
    // A position not smaller than before shows the song went on playing and was not loaded again.
    EXPECT_GE (p.position(), before); // not reloaded

    // Turning shuffle off restores the given order, and the index follows the current song back to
    // its place there, 3.
    p.setShuffle (false);
    EXPECT_EQ (p.queue().items(), ids);
    EXPECT_EQ (p.queue().currentIndex(), 3);
    EXPECT_EQ (p.currentSongId(), ids[3]);

    // Shuffled play starts at a random song with the rest shuffled behind it.
    p.playSongs (ids, 0, true);
    EXPECT_TRUE (p.isShuffled());
    EXPECT_EQ (p.settings().get ("player.shuffle"), "1");
    EXPECT_EQ (p.queue().currentIndex(), 0);
    EXPECT_EQ (p.currentSongId(), p.queue().items()[0]);
    EXPECT_EQ (p.queue().givenOrder().size(), ids.size());
}

TEST_F (PlayerTest, RemovingTheCurrentSongMovesOn)
{
    for (const bool playing : { true, false })
    {
        SCOPED_TRACE (playing ? "playing" : "paused");
        // Each pass adds its own songs under a different prefix, since the pass before removed its
        // songs from the library.
        const auto ids = addSongs (3, 10.0, playing ? "playing " : "paused ");
        auto& p = start();
        p.playSongs (ids, 1, false);
        ASSERT_TRUE (test::waitUntil ([&] { return p.position() >= 0.2; }));
        if (! playing)
            p.togglePlay();

        // Removing a song other than the current one shortens the queue but leaves the loaded song
        // alone.
        p.removeSongs ({ ids[0] }); // not the current one: nothing else changes
        EXPECT_EQ (p.currentSongId(), ids[1]);
        EXPECT_EQ (p.queue().items(), (Ids { ids[1], ids[2] }));

        // Removing the current song loads the next one from position 0 in the same play state, and
        // also deletes the song's row from the library.
        p.removeSongs ({ ids[1] });
        EXPECT_EQ (p.currentSongId(), ids[2]);
        EXPECT_EQ (p.queue().items(), Ids { ids[2] });
        EXPECT_EQ (p.isPlaying(), playing);
        EXPECT_EQ (p.position(), 0.0);
        EXPECT_FALSE (p.library().songById (ids[1]).has_value());

        // With the last song removed nothing is loaded: current id 0, length 0, not playing.
        p.removeSongs ({ ids[2] }); // the last one: nothing is left to play
        EXPECT_EQ (p.currentSongId(), 0);
        EXPECT_FALSE (p.isPlaying());
        EXPECT_EQ (p.length(), 0.0);
        // Destroyed before the next pass starts a new Player.
        player.reset();
    }
}

TEST_F (PlayerTest, WritingToThePlayingFileResumesWhereItWas)
{
    const auto id = addSong ("before", 8.0);
    const auto file = music().getChildFile ("before.wav");

    // An 8 by 8 blank image encoded as JPEG, used as the embedded picture written into the file.
    juce::MemoryOutputStream jpeg;
    juce::Image image (juce::Image::RGB, 8, 8, true);
    juce::JPEGImageFormat().writeImageToStream (image, jpeg);
    EmbeddedPicture picture { jpeg.getMemoryBlock(), "image/jpeg" };

    for (const bool playing : { true, false })
    {
        SCOPED_TRACE (playing ? "playing" : "paused");
        auto& p = start();
        p.playSongs ({ id }, 0, false);
        ASSERT_TRUE (test::waitUntil ([&] { return p.position() >= 0.7; }));
        if (! playing)
        {
            p.togglePlay();
            // Waits past the fade-out so the paused position no longer moves before it is taken.
            ASSERT_TRUE (playOn (0.3)); // past the fade-out
        }
        const double before = p.position();

        SongTags tags;
        tags.title = playing ? "Renamed" : "Renamed again";
        tags.artist = "Someone";
        // Rewriting the file that is being played; the test expects the same song, the same play
        // state and a position within 0.05 s of before.
        ASSERT_TRUE (p.writeTags (id, tags, PictureChange::replaceWith (picture)));

        EXPECT_EQ (p.currentSongId(), id);
        EXPECT_EQ (p.isPlaying(), playing);
        EXPECT_NEAR (p.position(), before, 0.05);
        ASSERT_TRUE (playOn (0.3));
        EXPECT_EQ (p.isPlaying(), playing);
        // After 0.3 s more device time a playing song has moved on by about that much and a paused
        // one not at all, within 0.15 s.
        EXPECT_NEAR (p.position(), before + (playing ? 0.3 : 0.0), 0.15);

        SongTags inFile;
        // The tags are read back from the file on disk, showing the write really reached it.
        ASSERT_TRUE (readTags (file, inFile));
        EXPECT_EQ (inFile.title, tags.title);
        EXPECT_TRUE (inFile.hasPicture);
        const auto song = p.library().songById (id);
        ASSERT_TRUE (song.has_value());
        EXPECT_EQ (song->title, tags.title);
        EXPECT_EQ (song->artist, "Someone");
        EXPECT_TRUE (song->hasArtwork);

        // Removing the picture through the same path.
        ASSERT_TRUE (p.writeTags (id, tags, PictureChange::removeAll()));
        EXPECT_FALSE (p.library().songById (id)->hasArtwork);
        EXPECT_EQ (p.setArtworkForSongs ({ id }, picture), 1);
        EXPECT_TRUE (p.library().songById (id)->hasArtwork);
        EXPECT_EQ (p.isPlaying(), playing);
        player.reset();
    }
}

TEST_F (PlayerTest, OpenFilesAddsAndPlaysWhatIsNotInTheLibrary)
{
    const auto known = addSong ("known", 5.0);
    // A WAV file outside the music folder and without a library row.
    const auto outside = temp.file ("elsewhere/Loose Track.wav");
    outside.getParentDirectory().createDirectory();
    ASSERT_TRUE (test::writeWavFile (outside, signals::tone (440.0, 0.3f, 3.0, songRate), songRate));
    const auto notes = temp.file ("elsewhere/notes.txt");
    notes.replaceWithText ("hello");

    auto& p = start();
    const auto songsBefore = p.library().allSongs().size();
    // Four paths: a text file, a path with no file, the loose WAV and a song already in the
    // library; the test expects exactly one new row and a queue of the two playable songs, the new
    // one first.
    p.openFiles ({ notes.getFullPathName(), temp.file ("missing.wav").getFullPathName(), outside.getFullPathName(),
                   music().getChildFile ("known.wav").getFullPathName() });

    ASSERT_EQ (p.library().allSongs().size(), songsBefore + 1);
    ASSERT_EQ (p.queue().size(), 2);
    const auto added = p.queue().items()[0];
    EXPECT_EQ (p.queue().items()[1], known);
    EXPECT_EQ (p.currentSongId(), added);
    EXPECT_TRUE (p.isPlaying());

    const auto song = p.library().songById (added);
    ASSERT_TRUE (song.has_value());
    // With no tags in the file, the title comes from its name without the extension.
    EXPECT_EQ (song->title, "Loose Track");
    EXPECT_NEAR (song->duration, 3.0, 0.01);
    EXPECT_EQ (song->sampleRate, 44100);
    EXPECT_GT (song->addedAt, 0);

    // Opening it again finds the same song.
    p.openFiles ({ outside.getFullPathName() });
    EXPECT_EQ (p.library().allSongs().size(), songsBefore + 1);
    EXPECT_EQ (p.queue().items(), Ids { added });
}

TEST_F (PlayerTest, SongsThatCannotPlayAreReported)
{
    const auto good = addSong ("good", 10.0);
    // A row whose file was never written.
    const auto gone = test::insertSong (*db, test::SongRow (music().getChildFile ("gone.wav").getFullPathName()));
    const auto broken = music().getChildFile ("broken.wav");
    // A file with the WAV extension but text content, so it exists yet cannot be decoded.
    broken.replaceWithText ("not a wave file");
    const auto bad = test::insertSong (*db, test::SongRow (broken.getFullPathName()));

    auto& p = start();
    p.playSongs ({ good, gone, bad }, 0, false);
    ASSERT_TRUE (test::waitUntil ([&] { return p.position() >= 0.2; }));

    struct Case
    {
        SongId id;
        const char* status;
    };
    const Case cases[] { { gone, "Couldn't play gone.wav - the file isn't there" }, { bad, "Couldn't play broken.wav" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        // A failed playSong returns false and sets a status line naming the file, while the song
        // that was loaded keeps playing.
        EXPECT_FALSE (p.playSong (c.id, 0.0, true));
        EXPECT_EQ (p.statusMessage(), c.status);
        EXPECT_EQ (p.currentSongId(), good); // still loaded, still playing
        EXPECT_TRUE (p.isPlaying());
    }

    // next() moves the queue onto the entry that fails; the good song plays on.
    p.next();
    EXPECT_EQ (p.statusMessage(), "Couldn't play gone.wav - the file isn't there");
    EXPECT_EQ (p.queue().currentIndex(), 1);
    // An id with no row fails without setting a new status line, as the next check shows the good
    // song still current.
    EXPECT_FALSE (p.playSong (12345, 0.0, true)); // unknown: silently nothing
    EXPECT_EQ (p.currentSongId(), good);

    // Leaving the good song by failed attempts is not a skip.
    EXPECT_EQ (playsAndSkips (good), std::make_pair (0, 0));
}

/** Every status line the player shows while it lives. */
struct StatusRecorder : Player::Listener
{
    // Registers on construction and removes itself on destruction, so it must be destroyed before
    // the Player it holds a reference to.
    explicit StatusRecorder (Player& p) : player (p) { player.addListener (this); }
    ~StatusRecorder() override { player.removeListener (this); }

    void statusChanged() override
    {
        // A line equal to the last one recorded is not added again, so repeated refreshes of the
        // same text leave one entry.
        if (seen.isEmpty() || seen[seen.size() - 1] != player.statusMessage())
            seen.add (player.statusMessage());
    }

    Player& player;
    juce::StringArray seen;
};

TEST_F (PlayerTest, ScanProgressShowsOnlyWhileASongIsLoaded)
{
    // A folder row makes the Player scan the music folder once it starts.
    test::insertFolder (*db, music().getFullPathName());
    const auto song = addSong ("loaded", 5.0);

    // Counts WAV files in the folder: 1 for "loaded.wav", then each pass writes one more, so the
    // scan expects 2 files in the first pass and 3 in the second.
    int songsOnDisk = 1;
    for (const bool loaded : { false, true })
    {
        SCOPED_TRACE (loaded ? "a song is loaded" : "nothing is loaded");
        // The stored queue decides whether a song is loaded at start: the song's id, or nothing.
        settings().set ("player.queue", loaded ? juce::String (song) : juce::String());

        // A new file gives the scan something to store, and holding the write
        // lock keeps it waiting there, after it has read the files.
        ASSERT_TRUE (test::writeWavFile (music().getChildFile ("new " + juce::String (songsOnDisk++) + ".wav"),
                                         signals::tone (440.0, 0.3f, 1.0, songRate), songRate));
        // BEGIN IMMEDIATE on the test's own connection takes the SQLite write lock, so the scan
        // can read the files but cannot store them until the COMMIT below.
        ASSERT_TRUE (db->exec ("BEGIN IMMEDIATE"));
        auto& p = start();
        {
            // Stops listening before the player goes.
            StatusRecorder statuses (p);
            EXPECT_EQ (p.currentSongId(), loaded ? song : 0);
            // The scan has processed every file on disk and is now waiting on the lock.
            ASSERT_TRUE (test::waitUntil ([&] { return p.scanner().progress().processed == songsOnDisk; }));
            const auto progressLine = "Scanning library... " + juce::String (songsOnDisk) + " / " + juce::String (songsOnDisk);
            if (loaded)
                EXPECT_TRUE (test::waitUntil ([&] { return statuses.seen.contains (progressLine); }));
            else
                test::runMessageLoopFor (800); // the status line is refreshed a few times meanwhile
            ASSERT_TRUE (p.scanner().isScanning());
            // Releasing the lock lets the scan store what it read and finish.
            ASSERT_TRUE (db->exec ("COMMIT"));
            ASSERT_TRUE (test::waitUntil ([&] { return p.statusMessage().startsWith ("Library up to date"); }));

            const auto seen = statuses.seen.joinIntoString (" | ");
            // The progress line must appear if and only if a song is loaded; the summary of the
            // finished scan is the last line either way.
            EXPECT_EQ (statuses.seen.contains (progressLine), loaded) << seen;
            EXPECT_TRUE (statuses.seen.strings.getLast().startsWith ("Library up to date: " + juce::String (songsOnDisk) + " songs")) << seen;
        }
        // Destroyed before the next pass opens a new Player with a different stored queue.
        player.reset();
    }
}

TEST_F (PlayerTest, ScanReportsAndTheWaveformArrives)
{
    const auto folderId = test::insertFolder (*db, music().getFullPathName());
    ASSERT_GT (folderId, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (test::writeWavFile (music().getChildFile ("track " + juce::String (i) + ".wav"),
                                         signals::tone (440.0, 0.3f, 2.0, songRate), songRate));

    auto& p = start();
    ASSERT_TRUE (test::waitUntil ([&] { return p.statusMessage().startsWith ("Library up to date"); }, 10000));
    // All three files are new to the library, hence "3 songs, 3 added".
    EXPECT_EQ (p.statusMessage(), "Library up to date: 3 songs, 3 added");
    ASSERT_EQ (p.library().allSongs().size(), 3u);

    const auto id = p.library().allSongs()[1].id;
    p.playSongs ({ id }, 0, false);
    // Nothing is ready straight after the song loads; the waveform arrives later and has
    // Waveform::numBins peaks.
    EXPECT_TRUE (p.waveform().isEmpty());
    ASSERT_TRUE (test::waitUntil ([&] { return ! p.waveform().isEmpty(); }, 10000));
    EXPECT_EQ (p.waveform().peak.size(), (size_t) Waveform::numBins);
}
// A file manager or tagger moves the playing song's file: it plays on,
// and the library follows it to its new path under the same id.
TEST_F (PlayerTest, APlayingSongWhoseFileMovesPlaysOnAndItsPathFollows)
{
    test::insertFolder (*db, music().getFullPathName());
    const auto file = music().getChildFile ("Album/moving.wav");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (test::writeWavFile (file, signals::tone (440.0, 0.3f, 6.0, songRate), songRate));

    auto& p = start();
    // Waits for the scan to add the single file, so its id can be taken from the library.
    ASSERT_TRUE (test::waitUntil ([&] { return p.statusMessage() == "Library up to date: 1 song, 1 added"; }))
        << p.statusMessage();
    const auto id = p.library().allSongs().front().id;
    p.playSongs ({ id }, 0, false);
    ASSERT_TRUE (playOn (0.5));

    const auto movedTo = music().getChildFile ("Album (2004)/01 moving.wav");
    // Two moves: the directory is renamed first, then the file inside it, so the song ends up
    // under a new folder and a new file name.
    ASSERT_TRUE (file.getParentDirectory().moveFileTo (movedTo.getParentDirectory()));
    ASSERT_TRUE (movedTo.getParentDirectory().getChildFile ("moving.wav").moveFileTo (movedTo));
    // The library is expected to update the row in place: same id, new path, and still only one
    // song.
    ASSERT_TRUE (test::waitUntil ([&]
    {
        const auto song = p.library().songById (id);
        return song.has_value() && song->path == movedTo.getFullPathName();
    }));
    EXPECT_EQ (p.library().allSongs().size(), 1u);
    EXPECT_EQ (p.currentSongId(), id);
    EXPECT_TRUE (p.isPlaying());
    const auto before = p.position();
    // Position still advancing shows playback carried on through the move.
    ASSERT_TRUE (test::waitUntil ([&] { return p.position() > before + 0.3; }));
}

/** Writes down what a service attached to the player hears, in order. */
class EventLog : public Player::Listener
{
public:
    // Each callback appends one short line; the song line records whether it was loaded to play or
    // paused.
    void songChanged (const Song& song, bool autoplay) override { add ("song " + song.title + (autoplay ? " playing" : " paused")); }
    void songCleared() override { add ("cleared"); }
    void playStateChanged (bool playing) override { add (playing ? "playing" : "paused"); }
    void playResumed (const Song& song) override { add ("resumed " + song.title); }
    void seeked (double seconds) override { add ("seeked " + juce::String (seconds, 1)); }
    // Keeps the start time passed with the count, which the test compares with a time in whole
    // seconds.
    void playCounted (const Song& song, juce::int64 startedAt) override
    {
        add ("counted " + song.title);
        countedStart = startedAt;
    }
    void queueChanged() override { add ("queue"); }
    void optionsChanged() override { add ("options"); }
    void libraryScanned (const ScanReport& report) override { add (report.finished ? "scan finished" : "scan batch"); }
    void waveformChanged() override { add ("waveform"); }

    bool has (const juce::String& event) const { return events.contains (event); }
    /** The events since the last call, without those that come through the
        message loop (the engine's play state, queue changes, the waveform) unless asked. */
    juce::StringArray take (bool withDeferred = false)
    {
        // std::exchange hands the recorded events over and leaves the log empty for the next call.
        auto taken = std::exchange (events, {});
        // removeString drops every occurrence, so deferred events are taken out however many times
        // they came.
        if (! withDeferred)
            for (const auto* deferred : { "playing", "paused", "queue", "waveform" })
                taken.removeString (deferred);
        return taken;
    }

    /** Waits for the music to stop, stops listening and gives what was heard
        meanwhile, scan reports aside, as one line. */
    juce::String heardUntilTheMusicStops (Player& player)
    {
        // Waits up to 10 s for the engine to report a pause, which happens when the queue runs
        // out.
        const bool stopped = test::waitUntil ([&] { return has ("paused"); }, 10000);
        // Stops listening before taking the events, so nothing can be added while they are read.
        player.removeListener (this);
        // If the music never stopped, the deferred events are kept so a failing test shows them.
        auto taken = take (! stopped);
        // A scan may finish at any point while the music plays, so its report is left out of the
        // comparison.
        taken.removeString ("scan finished");
        return taken.joinIntoString (", ");
    }

    juce::int64 countedStart = 0;

private:
    void add (const juce::String& event) { events.add (event); }
    juce::StringArray events;
};

TEST_F (PlayerTest, AttachedServicesHearWhatPlaybackDoes)
{
    const auto first = addSong ("first", 1.2);
    const auto second = addSong ("second", 6.0);
    auto& p = start();
    EventLog log;
    p.addListener (&log);

    // Whole seconds, to compare with the start time passed to playCounted.
    const auto before = juce::Time::currentTimeMillis() / 1000;
    p.playSongs ({ first, second }, 0, false);
    // The play state comes through the message loop, so the only event heard at once is the loaded
    // song.
    EXPECT_EQ (log.take(), juce::StringArray ({ "song first playing" }));

    // A short song is counted once heard to its middle, then the queue moves on by itself.
    ASSERT_TRUE (test::waitUntil ([&] { return log.has ("song second playing"); }, 5000));
    // Deferred events are kept here to check that play really started and that the count came
    // before the next song.
    const auto heard = log.take (true);
    EXPECT_TRUE (heard.contains ("playing"));
    EXPECT_LT (heard.indexOf ("counted first"), heard.indexOf ("song second playing")) << heard.joinIntoString (", ");
    EXPECT_GE (log.countedStart, before);

    // Seek then pause: the seek is heard at once; the pause only once it comes through the message
    // loop.
    p.seek (2.0);
    p.togglePlay();
    ASSERT_TRUE (test::waitUntil ([&] { return log.has ("paused"); }, 2000));
    EXPECT_EQ (log.take(), juce::StringArray ({ "seeked 2.0" }));
    p.togglePlay();
    // Resuming a paused song is heard at once as a resume of that song.
    EXPECT_EQ (log.take(), juce::StringArray ({ "resumed second" }));
    ASSERT_TRUE (test::waitUntil ([&] { return log.has ("playing"); }, 2000));

    p.setVolume (0.5);
    p.cycleRepeat();
    p.applyEqPreset ("No such preset"); // changes nothing, so says nothing
    // Volume and repeat mode each send one options event at once; the unknown preset sends none.
    EXPECT_EQ (log.take(), juce::StringArray ({ "options", "options" }));
    // The repeat mode change also reaches listeners as a queue change, which comes through the
    // message loop.
    ASSERT_TRUE (test::waitUntil ([&] { return log.has ("queue"); }, 2000)); // the repeat mode is the queue's

    // Taking the current song away clears it before the next one is loaded.
    p.removeSongs ({ second });
    // Only first is left in the queue after second is removed, so it is loaded and plays right
    // after the clear.
    EXPECT_EQ (log.take().joinIntoString (", "), "cleared, song first playing");
    EXPECT_EQ (p.currentSongId(), first);

    p.removeListener (&log);
    // Once removed, the log must hear nothing, deferred events included.
    p.playSongs ({ first }, 0, false);
    EXPECT_TRUE (log.take (true).isEmpty());
}

TEST_F (PlayerTest, TheEndOfTheQueueIsHeardAsAPause)
{
    // A 0.6 s single song, so the queue ends quickly.
    const auto only = addSong ("only", 0.6);
    auto& p = start();
    EventLog log;
    p.addListener (&log);

    p.playSongs ({ only }, 0, false);
    ASSERT_TRUE (test::waitUntil ([&] { return log.has ("playing"); }, 2000));
    // The engine stops by itself there; a view showing "Pause" must hear it.
    ASSERT_TRUE (test::waitUntil ([&] { return log.has ("paused"); }, 5000)) << log.take (true).joinIntoString (", ");
    EXPECT_FALSE (p.isPlaying());
    p.removeListener (&log);
}

/** Writes down which of the views' events the player sends. */
class ViewLog : public Player::Listener
{
public:
    // Each callback appends its name; only these four events are recorded.
    void statusChanged() override { events.add ("status"); }
    void lyricsChanged() override { events.add ("lyrics"); }
    void libraryChanged() override { events.add ("library"); }
    void queueChanged() override { events.add ("queue"); }

    bool has (const juce::String& event) const { return events.contains (event); }
    juce::StringArray events;
};

TEST_F (PlayerTest, ViewsHearWhatChangedAndNothingWhileASongPlays)
{
    const auto first = addSong ("first", 8.0);
    const auto second = addSong ("second", 8.0);
    const auto gone = test::insertSong (*db, test::SongRow (music().getChildFile ("gone.wav").getFullPathName()));
    auto& p = start();
    // Waits for the start-up scan to finish, so its own status and library events do not mix with
    // the cases.
    ASSERT_TRUE (test::waitUntil ([&] { return ! p.scanner().isBusy(); }));
    ViewLog log;
    p.addListener (&log);

    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* event;
        bool atOnce; // else it comes through the message loop
    };
    // Cases marked atOnce must be heard before the action returns; the others may arrive through
    // the message loop within 2 s.
    const Case cases[] {
        { "a status line set by other work", [&] { p.setStatusMessage ("Reading the disc"); }, "status", true },
        { "a song that cannot play", [&] { p.playSong (gone, 0.0, true); }, "status", true },
        { "another song", [&] { p.playSong (first, 0.0, true); }, "lyrics", true },
        { "a favourite", [&] { p.library().setFavourite (second, true); }, "library", false },
        { "a playlist", [&] { p.library().createPlaylist ("Mine"); }, "library", false },
        { "a song removed", [&] { p.removeSongs ({ second }); }, "library", false },
        { "a song put in the queue", [&] { p.addToQueue ({ first }); }, "queue", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        log.events.clear();
        c.act();
        if (c.atOnce)
            EXPECT_TRUE (log.has (c.event)) << log.events.joinIntoString (", ");
        else
            EXPECT_TRUE (test::waitUntil ([&] { return log.has (c.event); }, 2000)) << log.events.joinIntoString (", ");
    }

    // The player's own tick while a song plays is no news for the status
    // line, the lyrics or the queue. (The library may hear of the song's
    // analysis meanwhile.)
    ASSERT_TRUE (p.isPlaying());
    // 300 ms first lets any events left over from the cases arrive before the log is cleared.
    test::runMessageLoopFor (300);
    log.events.clear();
    test::runMessageLoopFor (1000);
    // Library events are ignored, since the song's analysis may report meanwhile.
    log.events.removeString ("library");
    EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (", ");
    EXPECT_TRUE (p.isPlaying());
    p.removeListener (&log);
}

TEST_F (PlayerTest, TheQueueChangesThroughThePlayer)
{
    const auto ids = addSongs (4, 8.0);
    // The queue holds a and b and plays a; c and d are added by the steps below.
    const auto a = ids[0], b = ids[1], c = ids[2], d = ids[3];
    auto& p = start();
    p.playSongs ({ a, b }, 0, false);
    ASSERT_TRUE (test::waitUntil ([&] { return p.isPlaying(); }));
    ViewLog log;
    p.addListener (&log);

    // One after the other, each from where the one before left the queue.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        Ids order;
        int currentIndex;
        bool heard = true;
    };
    // Each step works on the queue the step before left, e.g. moving index 0 to 2 in {a, c, d, b}
    // gives {c, d, a, b}, and the current index follows a to 2.
    const Step steps[] {
        { "add to the end", [&] { p.addToQueue ({ c }); }, { a, b, c }, 0 },
        { "play next", [&] { p.playNext ({ d }); }, { a, d, b, c }, 0 },
        { "move down", [&] { p.moveInQueue (3, 1); }, { a, c, d, b }, 0 },
        { "move the current one", [&] { p.moveInQueue (0, 2); }, { c, d, a, b }, 2 },
        { "remove before the current one", [&] { p.removeFromQueue (0); }, { d, a, b }, 1 },
        { "remove out of range", [&] { p.removeFromQueue (7); }, { d, a, b }, 1, false },
        { "clear", [&] { p.clearQueue(); }, {}, -1 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        log.events.clear();
        step.act();
        EXPECT_EQ (p.queue().items(), step.order);
        EXPECT_EQ (p.queue().currentIndex(), step.currentIndex);
        if (step.heard)
            EXPECT_TRUE (test::waitUntil ([&] { return log.has ("queue"); }, 2000));
        // The song being played is not the queue's to stop.
        EXPECT_EQ (p.currentSongId(), a);
        EXPECT_TRUE (p.isPlaying());
    }
    p.removeListener (&log);
}

TEST_F (PlayerTest, AQueuePlaysWithoutGapsAndCountsEverySongOnce)
{
    // Three 1.2 s songs, 3.6 s of sound in all.
    const auto ids = addSongs (3, 1.2);
    auto& p = start();
    EventLog log;
    p.addListener (&log);

    p.playSongs (ids, 0, false);
    // Each song is counted before the next one starts, and the music stops only after the third.
    EXPECT_EQ (log.heardUntilTheMusicStops (p),
               "song song 1 playing, counted song 1, song song 2 playing, counted song 2, song song 3 playing, counted song 3");
    EXPECT_EQ (p.queue().currentIndex(), 2);
    for (const auto id : ids)
    {
        EXPECT_EQ (playsAndSkips (id), std::make_pair (1, 0));
        EXPECT_EQ (historyEntries (id), 1);
    }

    // The three tones follow each other on the device without a break.
    auto* device = p.engine().deviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    const double rate = device->getCurrentSampleRate();
    // The Player is destroyed before the capture is read, so output has stopped and all of it has
    // been recorded.
    player.reset();
    const auto played = capture.captured();
    // Sound is taken as any sample above 1e-3; the span from first to last sound should be 3 × 1.2
    // = 3.6 s of device samples, e.g. 158760 at 44100 Hz, within 441.
    const int onset = signals::firstAbove (played, 0, 1.0e-3f);
    const int last = signals::lastAbove (played, 0, 1.0e-3f);
    ASSERT_GE (onset, 0);
    EXPECT_NEAR (last - onset, 3.6 * rate, 0.01 * rate);
    // No silence of a millisecond or longer, e.g. 44 samples at 44100 Hz, between the first and
    // last sound.
    EXPECT_LT (signals::longestSilence (played, 0, onset, last), (int) (rate / 1000));
}

// The device reopened at another rate while the next song is lined up: the
// songs are kept at their own rates until the device's, so the join still
// comes at the end of the first and the second plays to its end.
TEST_F (PlayerTest, ADeviceChangeWhileTheNextSongIsLinedUpKeepsTheJoin)
{
    // Two 1.5 s songs, so the second is lined up shortly after play starts.
    const auto ids = addSongs (2, 1.5);
    auto& p = start();
    EventLog log;
    p.addListener (&log);
    p.playSongs (ids, 0, false);
    // The device is changed only once the next song has been lined up.
    ASSERT_TRUE (test::waitUntil ([&] { return p.engine().hasPrimedNext(); }, 3000));

    auto& devices = p.engine().deviceManager();
    auto setup = devices.getAudioDeviceSetup();
    // Picks whichever of the two rates the device is not running at, so the change is always real.
    const double otherRate = setup.sampleRate == 44100.0 ? 48000.0 : 44100.0;
    setup.sampleRate = otherRate;
    // setAudioDeviceSetup returns an empty string when the device reopens without error.
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getCurrentSampleRate(), otherRate);

    EXPECT_EQ (log.heardUntilTheMusicStops (p), "song song 1 playing, counted song 1, song song 2 playing, counted song 2");
    EXPECT_EQ (p.currentSongId(), ids[1]);
    // The second song is expected to reach its 1.5 s end at the new rate.
    EXPECT_NEAR (p.position(), 1.5, 0.05);
    for (const auto id : ids)
        EXPECT_EQ (playsAndSkips (id), std::make_pair (1, 0));
}

TEST_F (PlayerTest, WhatFollowsChangesWithTheQueueAndPassesOverADamagedSong)
{
    const auto ids = addSongs (4, 1.5);
    const auto broken = music().getChildFile ("broken.wav");
    broken.replaceWithText ("not a wave file");
    const auto bad = test::insertSong (*db, test::SongRow (broken.getFullPathName()).withTitle ("broken"));

    auto& p = start();
    EventLog log;
    p.addListener (&log);
    // The damaged song sits third, right after the song that will be taken out.
    p.playSongs ({ ids[0], ids[1], bad, ids[2] }, 0, false);

    // The second song is lined up; taking it out of the queue lines up the
    // damaged one, which cannot be, so the music goes on with the one after.
    ASSERT_TRUE (test::waitUntil ([&] { return p.engine().hasPrimedNext(); }, 3000));
    // Removing index 1, the song already lined up, makes the damaged song the next to line up.
    p.removeFromQueue (1);
    // Up to 6 s allows song 1 to end and the player to pass over the damaged entry to ids[2].
    ASSERT_TRUE (test::waitUntil ([&] { return p.currentSongId() == ids[2]; }, 6000)) << log.take (true).joinIntoString (", ");
    EXPECT_TRUE (p.isPlaying());
    EXPECT_EQ (p.statusMessage(), "Couldn't play broken.wav");
    // Song 2 was removed after being lined up and must never be played.
    EXPECT_FALSE (log.has ("song song 2 playing"));
    p.removeListener (&log);
}

TEST_F (PlayerTest, WithGaplessOffNothingIsLinedUpAndTheNextSongStillPlays)
{
    const auto ids = addSongs (2, 1.0);
    auto& p = start();
    // Gapless is on and crossfade off before any change.
    EXPECT_TRUE (p.transitions().gapless);
    EXPECT_FALSE (p.transitions().crossfade);
    // Turns gapless playback off before anything plays.
    p.setTransitions ({ false, false, 6.0, true });

    // Sampled at every poll and never reset, so priming seen at any moment of the wait counts.
    bool primed = false;
    p.playSongs (ids, 0, false);
    ASSERT_TRUE (test::waitUntil ([&] {
        primed = primed || p.engine().hasPrimedNext();
        return p.currentSongId() == ids[1];
    }, 6000));
    // Nothing was ever lined up, yet the second song still followed the first.
    EXPECT_FALSE (primed);
    EXPECT_TRUE (p.isPlaying());
}

} // namespace
} // namespace zelvo

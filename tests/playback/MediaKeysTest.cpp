/*
 * Drives a Player through MediaKeys over a private D-Bus session bus, issuing commands with
 * playerctl and dbus-send in separate processes, and checks that transport commands, properties
 * and metadata reach the player and that the player's own changes reach followers. The fixture
 * points DBUS_SESSION_BUS_ADDRESS at the private bus and builds the library database first. Each
 * test writes its WAV songs and inserts their rows before start() builds the Player on that
 * database file and MediaKeys on the Player. Each command helper returns only after the process
 * has exited, with its captured output trimmed.
 */
#include "library/DatabaseSettings.h"
#include "PlaybackSignals.h"

#include "core/Settings.h"
#include "library/Database.h"
#include "metadata/AudioFileTypes.h"
#include "playback/MediaKeys.h"
#include "playback/Player.h"
#include "support/AlsaCapture.h"
#include "support/PrivateSessionBus.h"
#include "support/ScopedEnvironment.h"
#include "support/SongRows.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using SongId = Player::SongId;
constexpr double songRate = 44100.0;

/** A player published on a private session bus, driven the way the desktop
    drives it: by playerctl and dbus-send in processes of their own. */
class MediaKeysTest : public ::testing::Test
{
protected:
    // The address is set here, before start() creates anything, so the Player and MediaKeys built
    // later find the private bus and not the desktop's.
    MediaKeysTest()
    {
        environment.set ("DBUS_SESSION_BUS_ADDRESS", bus.address());
        // Both folders must exist before the database file and the song files are written inside
        // them.
        temp.file ("data").createDirectory();
        temp.file ("music").createDirectory();
        db = std::make_unique<Database> (temp.file ("data/library.db"));
        // Stored before start(), so the Player, which opens this same database file by path, sees
        // it from the outset.
        DatabaseSettings (*db).set ("analysis.background", "0");
    }

    // MediaKeys was built on *player, so it is destroyed first; both are gone before the database,
    // capture, bus and temporary folder members are torn down.
    ~MediaKeysTest() override
    {
        keys.reset();
        player.reset();
    }

    // The default of 60 seconds leaves room for the seeks to 30 seconds made in the tests.
    SongId addSong (const test::SongRow& row, double seconds = 60.0)
    {
        const auto file = juce::File (row.path);
        EXPECT_TRUE (test::writeWavFile (file, test::signals::tone (440.0, 0.3f, seconds, songRate), songRate));
        // The row is const, so a copy takes the duration that matches the written file.
        return test::insertSong (*db, test::SongRow (row).withDuration (seconds));
    }

    // All songs share the music folder, so a cover.jpg written there sits beside every song.
    juce::String songPath (const juce::String& name) const { return temp.file ("music/" + name + ".wav").getFullPathName(); }

    // Must come after the songs are inserted. MediaKeys tries to publish as soon as it is built,
    // which is why busName() can be checked straight after.
    void start()
    {
        player = std::make_unique<Player> (Player::Files { temp.file ("data/library.db"), temp.file ("data/artwork") });
        keys = std::make_unique<MediaKeys> (*player);
    }

    /** Runs a command against the bus while the message loop serves it; its output, trimmed. */
    juce::String run (std::vector<std::string> arguments)
    {
        // The counter gives each command its own output file, so text from an earlier command
        // never mixes into a later one.
        const auto output = temp.file ("output-" + juce::String (++commands) + ".txt");
        // C.UTF-8 keeps a dot as the decimal sign and UTF-8 output, so replies such as "0.300000"
        // and non-ASCII titles compare as written.
        test::Subprocess process (arguments, { { "DBUS_SESSION_BUS_ADDRESS", bus.address() }, { "LC_ALL", "C.UTF-8" } },
                                  output.getFullPathName().toStdString());
        // The failure message names the last argument, which is enough to tell the commands apart.
        EXPECT_TRUE (test::waitUntil ([&] { return ! process.isRunning(); }, 20000)) << arguments.back();
        juce::MemoryBlock bytes;
        output.loadFileAsData (bytes);
        return juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize()).trim();
    }

    juce::String playerctl (std::vector<std::string> arguments)
    {
        // "-p zelvo" restricts playerctl to this player's bus name, so no other player on the bus
        // can answer.
        arguments.insert (arguments.begin(), { "/usr/bin/playerctl", "-p", "zelvo" });
        return run (arguments);
    }

    juce::String setProperty (const std::string& property, const std::string& value)
    {
        // The value must carry its dbus-send type prefix, for example "double:1.25".
        return run ({ "/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.zelvo",
                      "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Set",
                      "string:org.mpris.MediaPlayer2.Player", "string:" + property, "variant:" + value });
    }

    juce::String getProperty (const std::string& interface, const std::string& property)
    {
        // The printed reply contains the word "variant" before the value, and callers parse it
        // from there.
        return run ({ "/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.zelvo",
                      "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
                      "string:" + interface, "string:" + property });
    }

    // Extra arguments are passed with their dbus-send type prefixes, such as "objpath:" or
    // "int64:", after the method name.
    juce::String call (const std::string& method, const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> command { "/usr/bin/dbus-send", "--session", "--print-reply",
                                           "--dest=org.mpris.MediaPlayer2.zelvo", "/org/mpris/MediaPlayer2", method };
        command.insert (command.end(), arguments.begin(), arguments.end());
        return run (command);
    }

    test::TempFolder temp;
    test::PrivateSessionBus bus;
    test::ScopedEnvironment environment;
    test::AlsaCapture capture;
    std::unique_ptr<Database> db;
    std::unique_ptr<Player> player;
    std::unique_ptr<MediaKeys> keys;
    // Only numbers the output files of run().
    int commands = 0;
};

// The address names a socket path that does not exist, so MediaKeys gets no bus: it reports an
// empty bus name, and the player must still play and pause.
TEST_F (MediaKeysTest, WithoutASessionBusNothingIsPublishedAndThePlayerWorks)
{
    environment.set ("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + temp.file ("no-bus").getFullPathName().toStdString());
    const auto id = addSong (test::SongRow (songPath ("one")).withTitle ("One"));
    start();
    EXPECT_EQ (keys->busName(), "");
    player->playSongs ({ id }, 0, false);
    EXPECT_TRUE (player->isPlaying());
    player->togglePlay();
    EXPECT_FALSE (player->isPlaying());
}

TEST_F (MediaKeysTest, TheTransportKeysReachThePlayer)
{
    // An empty address would mean the private bus never started, and every later check would fail
    // for that reason alone.
    ASSERT_FALSE (bus.address().empty());
    const auto first = addSong (test::SongRow (songPath ("first")).withTitle ("First"));
    const auto second = addSong (test::SongRow (songPath ("second")).withTitle ("Second"));
    start();
    ASSERT_EQ (keys->busName(), "org.mpris.MediaPlayer2.zelvo");
    player->playSongs ({ first, second }, 0, false);

    // Because run() waits for playerctl to exit, each player state read afterwards already
    // reflects the command.
    EXPECT_EQ (playerctl ({ "status" }), "Playing");
    playerctl ({ "play-pause" });
    EXPECT_FALSE (player->isPlaying());
    EXPECT_EQ (playerctl ({ "status" }), "Paused");
    playerctl ({ "play-pause" });
    EXPECT_TRUE (player->isPlaying());

    // With two songs queued, next reaches the second and previous goes back to the first.
    playerctl ({ "next" });
    EXPECT_EQ (player->currentSongId(), second);
    playerctl ({ "previous" });
    EXPECT_EQ (player->currentSongId(), first);

    // Stop pauses and keeps the place; play goes on from there.
    player->seek (12.0);
    playerctl ({ "stop" });
    EXPECT_FALSE (player->isPlaying());
    EXPECT_EQ (player->currentSongId(), first);
    const auto held = player->position();
    EXPECT_NEAR (held, 12.0, 0.5);
    playerctl ({ "play" });
    EXPECT_TRUE (player->isPlaying());
    EXPECT_NEAR (player->position(), held, 0.5);
    playerctl ({ "pause" });
    EXPECT_FALSE (player->isPlaying());
}

TEST_F (MediaKeysTest, TheSongsDetailsAndCoverArePublished)
{
    // The folder's cover.
    juce::Image cover (juce::Image::RGB, 64, 64, true);
    // A plain 64 by 64 JPEG saved as the folder's cover.jpg, next to the song written below.
    juce::Graphics (cover).fillAll (juce::Colours::orange);
    {
        juce::FileOutputStream out (temp.file ("music/cover.jpg"));
        ASSERT_TRUE (out.openedOk() && juce::JPEGImageFormat().writeImageToStream (cover, out));
    }
    const auto id = addSong (test::SongRow (songPath ("naima")).withTitle (juce::String::fromUTF8 ("Na\xc3\xafma")).withArtist ("John Coltrane")
                                 .withAlbum ("Giant Steps").withAlbumArtist ("The Quartet").withTrack (1, 7).withArtwork (1), 42.5);
    start();
    // Before anything plays, the reported track id is not one of the player's own paths.
    EXPECT_FALSE (playerctl ({ "metadata", "mpris:trackid" }).contains ("/org/zelvo")); // nothing playing
    player->playSongs ({ id }, 0, false);

    EXPECT_EQ (playerctl ({ "metadata", "xesam:title" }), juce::String::fromUTF8 ("Na\xc3\xafma"));
    EXPECT_EQ (playerctl ({ "metadata", "xesam:artist" }), "John Coltrane");
    EXPECT_EQ (playerctl ({ "metadata", "xesam:album" }), "Giant Steps");
    EXPECT_EQ (playerctl ({ "metadata", "xesam:albumArtist" }), "The Quartet");
    EXPECT_EQ (playerctl ({ "metadata", "xesam:trackNumber" }), "7");
    // Lengths are reported in microseconds: 42.5 seconds gives 42,500,000.
    EXPECT_EQ (playerctl ({ "metadata", "mpris:length" }), "42500000");
    // playerctl prints the object path in single quotes, so the expected text adds them around
    // trackId(id).
    EXPECT_EQ (playerctl ({ "metadata", "mpris:trackid" }), "'" + juce::String (MediaKeys::trackId (id)) + "'");
    EXPECT_EQ (playerctl ({ "metadata", "xesam:url" }), juce::URL (juce::File (songPath ("naima"))).toString (false));

    // The cover is a file of the artwork cache, there once the cache has made it.
    juce::String art;
    EXPECT_TRUE (test::waitUntil ([&] {
        art = playerctl ({ "metadata", "mpris:artUrl" });
        return art.isNotEmpty();
    }, 20000));
    ASSERT_TRUE (art.startsWith ("file:///"));
    // The file must exist and lie under data/artwork, the artwork folder the Player was given in
    // start().
    EXPECT_TRUE (juce::URL (art).getLocalFile().existsAsFile()) << art;
    EXPECT_TRUE (juce::URL (art).getLocalFile().isAChildOf (temp.file ("data/artwork"))) << art;
}

TEST_F (MediaKeysTest, PositionVolumeShuffleLoopAndRate)
{
    const auto id = addSong (test::SongRow (songPath ("long")).withTitle ("Long"));
    start();
    player->playSongs ({ id }, 0, false);
    // Pausing holds the position still, so the 0.05 second tolerances do not have to allow for
    // playback running between commands.
    player->togglePlay();

    playerctl ({ "position", "30" });
    EXPECT_NEAR (player->position(), 30.0, 0.05);
    EXPECT_NEAR (playerctl ({ "position" }).getDoubleValue(), 30.0, 0.05);
    // A trailing minus makes the offset relative: from 30 back by 5 gives 25.
    playerctl ({ "position", "5-" }); // back by five seconds
    EXPECT_NEAR (player->position(), 25.0, 0.05);
    playerctl ({ "position", "0-" });
    // From 0, stepping back 100 seconds stops at the start instead of going negative.
    playerctl ({ "position", "100-" }); // not before the start
    EXPECT_NEAR (player->position(), 0.0, 0.05);

    // SetPosition only for the song the caller names.
    call ("org.mpris.MediaPlayer2.Player.SetPosition", { "objpath:/org/zelvo/Track/999", "int64:20000000" });
    EXPECT_NEAR (player->position(), 0.0, 0.05);
    call ("org.mpris.MediaPlayer2.Player.SetPosition", { "objpath:" + MediaKeys::trackId (id), "int64:20000000" });
    EXPECT_NEAR (player->position(), 20.0, 0.05);

    playerctl ({ "volume", "0.3" });
    EXPECT_NEAR (player->volume(), 0.3, 1e-6);
    EXPECT_EQ (playerctl ({ "volume" }), "0.300000");
    // Volumes above 1 are capped: 1.7 is set as 1.0.
    playerctl ({ "volume", "1.7" });
    EXPECT_NEAR (player->volume(), 1.0, 1e-6);

    playerctl ({ "shuffle", "On" });
    EXPECT_TRUE (player->isShuffled());
    EXPECT_EQ (playerctl ({ "shuffle" }), "On");
    playerctl ({ "shuffle", "Off" });
    EXPECT_FALSE (player->isShuffled());

    // Ending with Track after None also checks the change from off to repeat one, and each status
    // must read back exactly as it was set.
    const std::pair<const char*, PlayQueue::Repeat> loops[] = {
        { "Track", PlayQueue::Repeat::one }, { "Playlist", PlayQueue::Repeat::all }, { "None", PlayQueue::Repeat::off }, { "Track", PlayQueue::Repeat::one },
    };
    for (const auto& [status, mode] : loops)
    {
        playerctl ({ "loop", status });
        EXPECT_EQ (player->repeatMode(), mode) << status;
        EXPECT_EQ (playerctl ({ "loop" }), status);
    }

    // Speed within what the player can do; 0 pauses.
    setProperty ("Rate", "double:1.25");
    EXPECT_DOUBLE_EQ (player->rate(), 1.25);
    // 4.0 is above what the player allows, so the rate is capped at 1.5.
    setProperty ("Rate", "double:4.0");
    EXPECT_DOUBLE_EQ (player->rate(), 1.5);
    player->togglePlay();
    ASSERT_TRUE (player->isPlaying());
    // A rate of 0 only pauses; the earlier rate of 1.5 is kept.
    setProperty ("Rate", "double:0.0");
    EXPECT_FALSE (player->isPlaying());
    EXPECT_DOUBLE_EQ (player->rate(), 1.5);
}

TEST_F (MediaKeysTest, ChangesMadeInsideTheProgramReachFollowers)
{
    const auto first = addSong (test::SongRow (songPath ("first")).withTitle ("First"));
    const auto second = addSong (test::SongRow (songPath ("second")).withTitle ("Second"));
    start();
    player->playSongs ({ first, second }, 0, false);

    const auto statusFile = temp.file ("follow-status.txt");
    const auto titleFile = temp.file ("follow-title.txt");
    const auto volumeFile = temp.file ("follow-volume.txt");
    const std::vector<std::pair<std::string, std::string>> env { { "DBUS_SESSION_BUS_ADDRESS", bus.address() } };
    // Each follower keeps running and appends every new value to its own file, so the checks wait
    // for a line to appear rather than reading a single reply.
    test::Subprocess status ({ "/usr/bin/playerctl", "-p", "zelvo", "--follow", "status" }, env, statusFile.getFullPathName().toStdString());
    test::Subprocess title ({ "/usr/bin/playerctl", "-p", "zelvo", "--follow", "metadata", "xesam:title" }, env, titleFile.getFullPathName().toStdString());
    test::Subprocess volume ({ "/usr/bin/playerctl", "-p", "zelvo", "--follow", "volume" }, env, volumeFile.getFullPathName().toStdString());

    auto lines = [] (const juce::File& file) { return juce::StringArray::fromLines (file.loadFileAsString().trim()); };
    // The initial state must arrive first; otherwise a later "Paused" or "Second" could not be
    // told apart from a follower that had not started yet.
    ASSERT_TRUE (test::waitUntil ([&] { return lines (statusFile).contains ("Playing") && lines (titleFile).contains ("First"); }, 20000));

    player->togglePlay();
    EXPECT_TRUE (test::waitUntil ([&] { return lines (statusFile).contains ("Paused"); }, 20000)) << statusFile.loadFileAsString();
    player->next();
    EXPECT_TRUE (test::waitUntil ([&] { return lines (titleFile).contains ("Second"); }, 20000)) << titleFile.loadFileAsString();
    player->setVolume (0.25);
    EXPECT_TRUE (test::waitUntil ([&] { return lines (volumeFile).contains ("0.250000"); }, 20000)) << volumeFile.loadFileAsString();
}

TEST_F (MediaKeysTest, RaiseAndQuitGoToTheProgram)
{
    start();
    int raised = 0, quits = 0;
    keys->onRaise = [&] { ++raised; };
    keys->onQuit = [&] { ++quits; };

    // Raise has run the callback by the time its reply is printed, so the count is checked at
    // once; Quit's callback is waited for instead.
    EXPECT_TRUE (call ("org.mpris.MediaPlayer2.Raise").isNotEmpty());
    EXPECT_EQ (raised, 1);
    call ("org.mpris.MediaPlayer2.Quit");
    EXPECT_TRUE (test::waitUntil ([&] { return quits == 1; }));
    // The text after "variant" is the typed value as dbus-send prints it.
    EXPECT_EQ (getProperty ("org.mpris.MediaPlayer2", "Identity").fromFirstOccurrenceOf ("variant", false, false).trim(),
              "string \"ZELVO\"");
}

// Desktops offer the player for the types the library takes.
TEST_F (MediaKeysTest, TheSupportedTypesAreThoseOfTheLibrary)
{
    start();
    juce::StringArray listed;
    // Each listed type comes on its own line as string "…"; the text between the first and last
    // quote is kept, and the order must match AudioFileTypes.
    for (const auto& line : juce::StringArray::fromLines (getProperty ("org.mpris.MediaPlayer2", "SupportedMimeTypes")))
        if (line.trim().startsWith ("string \""))
            listed.add (line.trim().fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false));
    EXPECT_EQ (listed.joinIntoString (";"), AudioFileTypes::mimeTypes().joinIntoString (";"));
}
} // namespace
} // namespace zelvo

/*
 * Runs the analysis queue against a real library database in a temporary folder. The fixture
 * writes short WAV files of C major chords, inserts song rows, builds the queue with callbacks
 * that record each delivered waveform and analysis in arrival order, then waits on those events or
 * on the database. Between them the tests cover the playing song's priority job, explicit
 * requests, the background walk with its version and mtime checks, loudness, damaged and cut-off
 * files, a missing database, and shutdown. The queue must be started and given its jobs through
 * its public calls; results are checked both in the events and in the stored rows.
 */
#include "GeneratedMusic.h"
#include "analysis/AnalysisQueue.h"
#include "library/Database.h"
#include "library/Statement.h"
#include "analysis/MonoDecoding.h"
#include "support/DamagedFiles.h"
#include "support/LogCapture.h"
#include "support/OpenFiles.h"
#include "support/SongRows.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace zelvo
{
namespace
{
// One callback the queue delivered; only the member matching kind is filled, the other stays
// default.
struct Event
{
    char kind; // 'w' waveform, 'a' analysis
    juce::int64 songId;
    Waveform waveform;
    Analysis::Result result;
};

// Default values stand for "no row"; exists tells that case apart from a row holding zeros.
struct AnalysisRow
{
    bool exists = false;
    bool bpmIsNull = true, keyIsNull = true;
    double bpm = 0;
    juce::String keyRoot;
    juce::int64 analysedMtime = 0, version = 0;
};

class AnalysisQueueTest : public ::testing::Test
{
protected:
    // Registers the decoders so that computeWaveform, called directly in a test, can read the WAV
    // files to compare against.
    void SetUp() override { formats.registerBasicFormats(); }

    // Destroys the queue while the database and the events vector its callbacks append to are
    // still alive.
    void TearDown() override { queue.reset(); }

    // Three seconds of C major chords: a key but, being short, no tempo.
    juce::File musicFile (const juce::String& name)
    {
        // Written only on first use, so asking for the same name twice in a test gives the same
        // file and the same audio.
        auto file = temp.file (name);
        if (! file.existsAsFile())
            EXPECT_TRUE (test::writeWavFile (file, test::toBuffer (test::chordProgression (0, false, 3.0, 22050.0)), 22050.0));
        return file;
    }

    // The default mtime of 1000 matches the mtime passed to jobs and to addAnalysis, so stored
    // results count as current unless a test changes it.
    juce::int64 addSong (const juce::File& file, juce::int64 fileMtime = 1000)
    {
        test::SongRow row (file.getFullPathName());
        row.fileMtime = fileMtime;
        const auto id = test::insertSong (db, row);
        EXPECT_NE (id, 0);
        return id;
    }

    // Version 2 is what the queue itself writes (later tests expect it); version 1 stands for an
    // older analysis. Key F# minor is fixed, so a replaced row is easy to tell apart.
    void addAnalysis (juce::int64 songId, double bpm, juce::int64 analysedMtime, int version)
    {
        Statement insert (db, "INSERT OR REPLACE INTO song_analysis (song_id, bpm, key_root, key_scale, key_confidence, "
                              "analysed_mtime, version) VALUES (?, ?, 'F#', 'minor', 0.5, ?, ?)");
        insert.bind (1, songId).bind (2, bpm).bind (3, analysedMtime).bind (4, version);
        EXPECT_TRUE (insert.run());
    }

    // With no row the returned struct keeps exists false and its defaults.
    AnalysisRow analysisRow (juce::int64 songId)
    {
        Statement q (db, "SELECT bpm, key_root, analysed_mtime, version FROM song_analysis WHERE song_id = ?");
        q.bind (1, songId);
        AnalysisRow row;
        if (! q.step())
            return row;
        row.exists = true;
        row.bpmIsNull = q.columnIsNull (0);
        row.bpm = q.columnDouble (0);
        row.keyIsNull = q.columnIsNull (1);
        row.keyRoot = q.columnText (1);
        row.analysedMtime = q.columnInt (2);
        row.version = q.columnInt (3);
        return row;
    }

    // Returns -1 when no waveform row exists; a freshly computed waveform stores 3600 bytes in the
    // tests below.
    juce::int64 storedWaveformSize (juce::int64 songId)
    {
        Statement q (db, "SELECT length(peaks) FROM waveforms WHERE song_id = ?");
        q.bind (1, songId);
        return q.step() ? q.columnInt (0) : -1;
    }

    // The queue opens dbFile itself, apart from the fixture's db connection. Both callbacks
    // capture this, so the queue must go before the fixture does.
    void makeQueue (bool background)
    {
        queue = std::make_unique<AnalysisQueue> (dbFile);
        queue->setBackgroundEnabled (background);
        queue->onWaveform = [this] (juce::int64 id, const Waveform& w) { events.push_back ({ 'w', id, w, {} }); };
        queue->onAnalysed = [this] (juce::int64 id, const Analysis::Result& r) { events.push_back ({ 'a', id, {}, r }); };
    }

    bool delivered (char kind, juce::int64 songId) const
    {
        return std::any_of (events.begin(), events.end(), [&] (const Event& e) { return e.kind == kind && e.songId == songId; });
    }

    // Analysis takes its time, the more so in a checked build.
    static bool pumpUntil (const std::function<bool()>& done) { return test::waitUntil (done, 60000); }

    // Song ids of analysis events only, in delivery order.
    std::vector<juce::int64> analysedOrder() const
    {
        std::vector<juce::int64> ids;
        for (const auto& e : events)
            if (e.kind == 'a')
                ids.push_back (e.songId);
        return ids;
    }

    test::TempFolder temp;
    // Members are built in declaration order: temp must exist before dbFile names a file in it and
    // db opens that file.
    juce::File dbFile = temp.file ("library.db");
    Database db { dbFile };
    juce::AudioFormatManager formats;
    std::unique_ptr<AnalysisQueue> queue;
    std::vector<Event> events;
};

// Priority job and request both use mtime 1000, matching the stored waveform and the version 2
// analysis, so both count as current. The i % 200 and i % 100 patterns fit in a byte and could not
// come from decoding this audio.
TEST_F (AnalysisQueueTest, StoredWaveformAndCurrentAnalysisAreUsedWithoutDecoding)
{
    const auto song = addSong (musicFile ("a.wav"));
    const auto other = addSong (musicFile ("b.wav"));

    // A stored picture that the file could not produce, and a made-up result:
    // decoding would replace both.
    Waveform stored;
    for (int i = 0; i < Waveform::numBins; ++i)
    {
        stored.peak.push_back ((juce::uint8) (i % 200));
        stored.rms.push_back ((juce::uint8) (i % 100));
    }
    storeWaveform (db, song, 1000, stored);
    addAnalysis (song, 123.45, 1000, 2);

    makeQueue (false);
    queue->setPriorityJob (song, musicFile ("a.wav"), 1000);
    queue->enqueue ({ { other, musicFile ("b.wav"), 1000 } });
    queue->start();

    // The request runs after the whole priority job.
    ASSERT_TRUE (pumpUntil ([&] { return delivered ('a', other); }));
    // The first event must be the stored picture itself, and the song gets no analysis event
    // because its stored result was reused.
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events.front().kind, 'w');
    EXPECT_EQ (events.front().songId, song);
    EXPECT_EQ (events.front().waveform.peak, stored.peak);
    EXPECT_EQ (events.front().waveform.rms, stored.rms);
    EXPECT_FALSE (delivered ('a', song));
    EXPECT_DOUBLE_EQ (analysisRow (song).bpm, 123.45);
}

// A 3599-byte blob is one short of the 3600 a waveform stores, so the cached picture counts as
// damaged; version 1 counts as out of date. Both must be recomputed.
TEST_F (AnalysisQueueTest, PlayingSongGetsItsWaveformThenItsAnalysisEvenWithBackgroundOff)
{
    const auto file = musicFile ("a.wav");
    const auto song = addSong (file, 2000);
    const auto idle = addSong (musicFile ("b.wav"));

    // A damaged cached waveform and an analysis made by the previous version.
    Statement damaged (db, "INSERT INTO waveforms (song_id, file_mtime, peaks) VALUES (?, 2000, zeroblob(3599))");
    damaged.bind (1, song);
    ASSERT_TRUE (damaged.run());
    addAnalysis (song, 99.0, 2000, 1);

    makeQueue (false);
    queue->start();
    queue->setPriorityJob (song, file, 2000);

    ASSERT_TRUE (pumpUntil ([&] { return delivered ('a', song); }));
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].kind, 'w');
    const auto expected = computeWaveform (formats, file, [] { return false; });
    EXPECT_EQ (events[0].waveform.peak, expected.peak);
    EXPECT_EQ (events[0].waveform.rms, expected.rms);
    EXPECT_EQ (storedWaveformSize (song), 3600);
    EXPECT_EQ (loadWaveform (db, song, 2000).peak, expected.peak);

    EXPECT_EQ (events[1].kind, 'a');
    EXPECT_TRUE (events[1].result.hasKey);
    const auto row = analysisRow (song);
    EXPECT_EQ (row.version, 2);
    EXPECT_EQ (row.analysedMtime, 2000);
    // Following the 8-second minimum checked in AnalysisPiecesTest.
    EXPECT_TRUE (row.bpmIsNull); // three seconds carry no tempo
    EXPECT_EQ (row.keyRoot, "C");

    // The walk is off: the other song stays as it was.
    queue.reset();
    EXPECT_FALSE (analysisRow (idle).exists);
}

// The long file is sparse and silent, so it costs little disk yet takes long to decode.
TEST_F (AnalysisQueueTest, QuickSongChangesAbandonTheFirstWaveform)
{
    // Four hours of CD audio (a sparse file): far longer to decode than the
    // moment it takes to switch songs.
    const auto longFile = temp.file ("long.wav");
    ASSERT_TRUE (test::writeLongSilentWavFile (longFile, 44100.0, 2, (juce::int64) 4 * 3600 * 44100));
    const auto first = addSong (longFile);
    const auto second = addSong (musicFile ("b.wav"));

    makeQueue (false);
    queue->start();
    queue->setPriorityJob (first, longFile, 1000);
    // Into the long decode, which the change has to break off.
    ASSERT_TRUE (test::pollUntil ([&] { return test::openDescriptorsFor (longFile) > 0; }));
    queue->setPriorityJob (second, musicFile ("b.wav"), 1000);

    ASSERT_TRUE (pumpUntil ([&] { return delivered ('a', second); }));
    EXPECT_TRUE (delivered ('w', second));
    EXPECT_FALSE (delivered ('w', first));
    EXPECT_FALSE (delivered ('a', first));
    EXPECT_EQ (storedWaveformSize (first), -1);
    EXPECT_EQ (storedWaveformSize (second), 3600);
    EXPECT_FALSE (analysisRow (first).exists);
}

// Song 3 (index 2) is named gone.wav, a file never written, so it has a row but no audio.
TEST_F (AnalysisQueueTest, RequestsRunInTheirOrderBeforeTheBackgroundWalk)
{
    std::vector<juce::int64> ids;
    for (int i = 1; i <= 5; ++i)
        ids.push_back (addSong (i == 3 ? temp.file ("gone.wav") : musicFile ("song" + juce::String (i) + ".wav")));

    auto job = [&] (size_t index)
    {
        return AnalysisQueue::Job { ids[index], juce::File (temp.file (index == 2 ? "gone.wav" : "song" + juce::String (index + 1) + ".wav")), 1000 };
    };

    makeQueue (true);
    // Indices 3, 2, 1 are songs 4, 3 and 2.
    queue->enqueue ({ job (3), job (2), job (1) });
    queue->start();

    ASSERT_TRUE (pumpUntil ([&] { return analysedOrder().size() == 4; }));
    // Requests 4 and 2 (3 has no file), then the walk: 1, then 5 (3 passed over).
    EXPECT_EQ (analysedOrder(), (std::vector<juce::int64> { ids[3], ids[1], ids[0], ids[4] }));
    EXPECT_FALSE (analysisRow (ids[2]).exists);
    for (size_t i : { 0u, 1u, 3u, 4u })
        EXPECT_EQ (analysisRow (ids[i]).version, 2) << i;
}

// current and alsoCurrent match on version and mtime; oldVersion has version 1; edited was
// analysed at mtime 1000 but its file now has 5000; fresh has no row. The walk goes in id order
// and should redo only the last three.
TEST_F (AnalysisQueueTest, WalkRedoesOldVersionsAndEditedFilesAndRestartsWhenWoken)
{
    const auto current = addSong (musicFile ("1.wav"));
    const auto oldVersion = addSong (musicFile ("2.wav"));
    const auto edited = addSong (musicFile ("3.wav"), 5000);
    const auto alsoCurrent = addSong (musicFile ("4.wav"));
    const auto fresh = addSong (musicFile ("5.wav"));
    addAnalysis (current, 111.0, 1000, 2);
    addAnalysis (oldVersion, 111.0, 1000, 1);
    addAnalysis (edited, 111.0, 1000, 2);
    addAnalysis (alsoCurrent, 111.0, 1000, 2);

    makeQueue (true);
    queue->start();
    ASSERT_TRUE (pumpUntil ([&] { return analysedOrder().size() == 3; }));
    EXPECT_EQ (analysedOrder(), (std::vector<juce::int64> { oldVersion, edited, fresh }));
    EXPECT_DOUBLE_EQ (analysisRow (current).bpm, 111.0);
    EXPECT_DOUBLE_EQ (analysisRow (alsoCurrent).bpm, 111.0);
    EXPECT_EQ (analysisRow (oldVersion).version, 2);
    EXPECT_EQ (analysisRow (edited).analysedMtime, 5000);

    // The walk has reached the end. A song scanned in later and a cleared
    // row at the very start are both found once the queue is woken.
    const auto added = addSong (musicFile ("6.wav"));
    ASSERT_TRUE (db.exec ("DELETE FROM song_analysis WHERE song_id = " + juce::String (current)));
    // notify restarts the walk from the lowest id, which is why the cleared row of current comes
    // before added, the highest id.
    queue->notify();
    ASSERT_TRUE (pumpUntil ([&] { return analysedOrder().size() == 5; }));
    EXPECT_EQ (analysedOrder()[3], current);
    EXPECT_EQ (analysedOrder()[4], added);
}

// Loudness is measured for every song; a current tempo and key are left alone.
TEST_F (AnalysisQueueTest, SongsAnalysedBeforeGetTheirLoudnessWithoutTheirTempoAndKeyBeingRedone)
{
    const auto before = addSong (musicFile ("1.wav"));
    const auto fresh = addSong (musicFile ("2.wav"));
    addAnalysis (before, 111.0, 1000, 2);

    const auto measured = [this] (juce::int64 songId)
    {
        // Accepts an integrated figure between -40 and -10 together with stored gating blocks,
        // measured at the song's mtime 1000.
        Statement q (db, "SELECT integrated FROM song_loudness WHERE song_id = ? AND measured_mtime = 1000 "
                         "AND integrated < -10 AND integrated > -40 AND length(gating_blocks) > 0");
        q.bind (1, songId);
        return q.step();
    };

    makeQueue (true);
    queue->start();
    // The figures are stored on the analysis thread before the message
    // telling of the fresh song's analysis arrives: both are waited for.
    ASSERT_TRUE (pumpUntil ([&] { return measured (before) && measured (fresh) && ! analysedOrder().empty(); }));
    // Only the song never analysed was analysed; the other kept its tempo.
    EXPECT_EQ (analysedOrder(), (std::vector<juce::int64> { fresh }));
    EXPECT_DOUBLE_EQ (analysisRow (before).bpm, 111.0);
    ASSERT_EQ (events.size(), 1u);
    ASSERT_TRUE (events[0].result.loudness.has_value());
}

// The file is plain text with an .mp3 name, so no decoder yields any audio.
TEST_F (AnalysisQueueTest, UndecodableFilesAreStoredAsEmptyAndNotTriedAgain)
{
    auto garbage = temp.file ("broken.mp3");
    garbage.replaceWithText ("no audio here");
    const auto broken = addSong (garbage);
    const auto good = addSong (musicFile ("good.wav"));

    test::LogCapture log (LogLevel::debug);
    makeQueue (true);
    queue->start();
    ASSERT_TRUE (pumpUntil ([&] { return analysedOrder().size() == 2; }));
    EXPECT_EQ (analysedOrder(), (std::vector<juce::int64> { broken, good }));
    const auto told = log.linesAt ("debug", "analysis");
    // Exactly one debug line: the failure is reported once and not again on later passes.
    ASSERT_EQ (told.size(), 1);
    EXPECT_TRUE (told[0].endsWith ("Nothing could be decoded for analysis from " + garbage.getFullPathName())) << told[0];
    // The row exists with null tempo and key but the current version, which is what lets the walk
    // pass it over next time.
    const auto row = analysisRow (broken);
    ASSERT_TRUE (row.exists);
    EXPECT_TRUE (row.bpmIsNull);
    EXPECT_TRUE (row.keyIsNull);
    EXPECT_EQ (row.version, 2);
    EXPECT_FALSE (events[0].result.hasBpm || events[0].result.hasKey);

    // The next pass of the walk, from the lowest id, passes it over: only the
    // song added since is analysed.
    const auto later = addSong (musicFile ("later.wav"));
    queue->notify();
    ASSERT_TRUE (pumpUntil ([&] { return analysedOrder().size() == 3; }));
    EXPECT_EQ (analysedOrder()[2], later);
}

// Files cut off after a header that tells the whole song's length: once the
// analysis has decoded them whole, the library holds the length of their
// audio. A sound file keeps its length.
TEST_F (AnalysisQueueTest, CutOffFilesTakeTheLengthOfTheirAudio)
{
    const auto encode = [this] (const juce::String& name, const juce::StringArray& codec, juce::int64 keptBytes)
    {
        const auto file = temp.file (name);
        juce::StringArray arguments { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:duration=40" };
        arguments.addArray (codec);
        arguments.add (file.getFullPathName());
        juce::ChildProcess ffmpeg;
        EXPECT_TRUE (ffmpeg.start (arguments) && ffmpeg.waitForProcessToFinish (60000) && ffmpeg.getExitCode() == 0);
        if (keptBytes > 0)
        {
            EXPECT_EQ (truncate (file.getFullPathName().toRawUTF8(), (off_t) keptBytes), 0);
        }
        return file;
    };
    struct Case
    {
        juce::File file;
        double storedSeconds; // what the scan read from the header
        double atLeast, atMost;
    };
    // The MP3 row claims 31 minutes, yet 4096 bytes hold only a fraction of a second, hence 0.1 to
    // 0.4 s; the WMA keeps 32 KB, hence 0.5 to 5 s; the whole M4A must stay at exactly 40 s.
    const Case cases[] = {
        { encode ("cut.mp3", { "-c:a", "libmp3lame", "-b:a", "128k" }, 4096), 31.0 * 60.0, 0.1, 0.4 },
        { encode ("cut.wma", { "-c:a", "wmav2", "-b:a", "64k" }, 32768), 40.0, 0.5, 5.0 },
        { encode ("whole.m4a", { "-c:a", "aac", "-b:a", "64k" }, 0), 40.0, 40.0, 40.0 },
    };

    std::vector<juce::int64> ids;
    for (const auto& c : cases)
    {
        test::SongRow row (c.file.getFullPathName());
        row.fileMtime = 1000;
        row.duration = c.storedSeconds;
        ids.push_back (test::insertSong (db, row));
    }

    makeQueue (true);
    queue->start();
    ASSERT_TRUE (pumpUntil ([&] { return analysedOrder().size() == ids.size(); }));

    for (size_t i = 0; i < ids.size(); ++i)
    {
        Statement q (db, "SELECT duration FROM songs WHERE id = ?");
        q.bind (1, ids[i]);
        ASSERT_TRUE (q.step());
        const auto seconds = q.columnDouble (0);
        EXPECT_GE (seconds, cases[i].atLeast) << cases[i].file.getFileName();
        EXPECT_LE (seconds, cases[i].atMost) << cases[i].file.getFileName();
    }
}

// Both callbacks count into one variable, so any late delivery of either kind shows up.
TEST_F (AnalysisQueueTest, NothingIsDeliveredAfterTheQueueIsGone)
{
    const auto song = addSong (musicFile ("a.wav"));
    int calls = 0;
    makeQueue (false);
    queue->onAnalysed = [&] (juce::int64, const Analysis::Result&) { ++calls; };
    queue->onWaveform = [&] (juce::int64, const Waveform&) { ++calls; };
    queue->start();
    queue->setPriorityJob (song, musicFile ("a.wav"), 1000);

    // Wait for the result in the database without running the message loop,
    // so that both messages are still on their way when the queue goes.
    ASSERT_TRUE (test::pollUntil ([&] { return analysisRow (song).exists; }, 60000));
    queue.reset();

    // Delivers whatever was posted; after the reset, none of it may reach the callbacks.
    test::deliverPendingMessages();
    EXPECT_EQ (calls, 0);
}
// A directory sits where the database file should be, so the database cannot be opened.
TEST_F (AnalysisQueueTest, WithoutItsDatabaseTheQueueSaysSoAndStillAnalysesThePlayingSong)
{
    const auto unusable = temp.file ("folder in the way.db");
    unusable.createDirectory();
    const auto song = musicFile ("playing.wav");

    test::LogCapture log;
    queue = std::make_unique<AnalysisQueue> (unusable);
    queue->onAnalysed = [this] (juce::int64 id, const Analysis::Result& r) { events.push_back ({ 'a', id, {}, r }); };
    queue->start();
    // Song id 7 is in no table; the priority job must still analyse the file and deliver the
    // result.
    queue->setPriorityJob (7, song, 1000);

    ASSERT_TRUE (pumpUntil ([&] { return delivered ('a', 7); }));
    EXPECT_TRUE (events.back().result.hasKey);

    const auto errors = log.linesAt ("error", "analysis");
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].endsWith ("Analysis runs without the library database: nothing it finds is kept")) << errors[0];
    // One error from the queue and one from the database layer, each logged once.
    EXPECT_EQ (log.linesAt ("error", "database").size(), 1);
}

// Header offsets: the COMM chunk's 4-byte id and 4-byte size come first, so the channel count sits
// 8 bytes in.
TEST_F (AnalysisQueueTest, ASongWithADamagedHeaderNeitherStopsTheOthersNorTheQueue)
{
    // One flipped byte: an AIFF that claims 16,386 channels. Believed, it
    // made the AIFF decoder loop for ever inside the waveform computation.
    const auto damaged = temp.file ("damaged.aiff");
    juce::AiffAudioFormat aiff;
    ASSERT_TRUE (test::writeAudioFile (aiff, damaged, test::toBuffer (test::chordProgression (0, false, 3.0, 22050.0)), 22050.0));
    ASSERT_TRUE (test::overwriteBigEndian16 (damaged, test::offsetOf (damaged, "COMM") + 8, 16386));
    // The decoder has to reject the damaged header outright; no samples come back.
    EXPECT_TRUE (Analysis::decodeMono (formats, damaged, 0.0, 60.0).samples.empty());

    const auto bad = addSong (damaged);
    const auto first = addSong (musicFile ("a.wav"));
    const auto second = addSong (musicFile ("b.wav"));

    makeQueue (false);
    queue->start();
    queue->setPriorityJob (bad, damaged, 1000);
    // The damaged song is both the priority job and the first request; neither may keep the two
    // good songs after it from being analysed.
    queue->enqueue ({ { bad, damaged, 1000 }, { first, musicFile ("a.wav"), 1000 }, { second, musicFile ("b.wav"), 1000 } });

    ASSERT_TRUE (pumpUntil ([&] { return delivered ('a', first) && delivered ('a', second); }));
    EXPECT_FALSE (delivered ('w', bad));
    EXPECT_EQ (storedWaveformSize (bad), -1);
    const auto row = analysisRow (bad);
    // Like an undecodable file, it is stored with null tempo and key, so it is not tried again.
    EXPECT_TRUE (row.exists);
    EXPECT_TRUE (row.bpmIsNull);
    EXPECT_TRUE (row.keyIsNull);
    EXPECT_FALSE (analysisRow (first).keyIsNull);

    // A long song under way when the program closes: the queue stops within
    // a block of decoding, long before the ten seconds it would wait before
    // killing the thread.
    const auto longSong = temp.file ("long.wav");
    // Six hours of sparse silence.
    ASSERT_TRUE (test::writeLongSilentWavFile (longSong, 44100.0, 2, (juce::int64) 44100 * 3600 * 6));
    queue->setPriorityJob (addSong (longSong), longSong, 1000);
    ASSERT_TRUE (test::pollUntil ([&] { return test::openDescriptorsFor (longSong) > 0; })); // under way
    const auto started = juce::Time::getMillisecondCounterHiRes();
    queue.reset();
    // Five seconds is half the wait before the thread would be killed, so passing shows the decode
    // stopped by itself.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
}
} // namespace
} // namespace zelvo

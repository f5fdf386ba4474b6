#include "UserMadeRows.h"

#include "library/Database.h"
#include "library/Statement.h"
#include "metadata/FolderWatcher.h"
#include "metadata/LibraryScanner.h"
#include "support/LogCapture.h"
#include "support/SongRows.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

namespace zelvo
{
namespace
{
// Real inotify on real folders, driving the real scanner into a real
// database: what a user's file manager or tagger does reaches the library
// without anyone asking for a scan.
class FolderWatcherTest : public ::testing::Test
{
protected:
    FolderWatcherTest()
    {
        scanner.onFinished = [this] (const ScanReport& report)
        {
            for (const auto id : report.written)
                ++timesWritten[id];
            if (report.finished)
                ++scansFinished;
        };
        scanner.isBeingWritten = [this] (const std::string& path) { return watcher != nullptr && watcher->isBeingWritten (path); };
    }

    ~FolderWatcherTest() override
    {
        // Each asks the other: neither may go while the other runs.
        if (watcher != nullptr)
            watcher->stop();
        scanner.stop();
    }

    juce::File music (const juce::String& relative) const { return temp.file ("music/" + relative); }

    juce::int64 addLibraryFolder (const juce::String& relative)
    {
        music (relative).createDirectory();
        libraryFolders.add (music (relative).getFullPathName());
        return test::insertFolder (db, music (relative).getFullPathName());
    }

    void startWatching (FolderWatcher::Options options = {})
    {
        options.quietMs = 200;
        watcher = std::make_unique<FolderWatcher> ([this] (std::vector<ScanTarget> targets)
                                                   {
                                                       ++changeCalls;
                                                       scanner.requestFolderScan (std::move (targets));
                                                   },
                                                   options);
        watcher->watch (libraryFolders);
        ASSERT_TRUE (test::waitUntil ([this] { return watcher->isReady(); }));
    }

    /** A first whole scan, as at start-up, then watching. */
    void scanThenWatch (FolderWatcher::Options options = {})
    {
        scanner.requestScan();
        ASSERT_TRUE (test::waitUntil ([this] { return scansFinished == 1; }));
        startWatching (options);
    }

    juce::int64 scalar (const juce::String& sql)
    {
        Statement query (db, sql);
        return query.step() ? query.columnInt (0) : -1;
    }

    juce::int64 idOf (const juce::File& file)
    {
        Statement query (db, "SELECT id FROM songs WHERE path = ?");
        query.bind (1, file.getFullPathName());
        return query.step() ? query.columnInt (0) : -1;
    }

    bool songsBecome (juce::int64 count)
    {
        return test::waitUntil ([&] { return scalar ("SELECT count(*) FROM songs") == count; });
    }

    test::TempFolder temp;
    Database db { temp.file ("data/library.db") };
    LibraryScanner scanner { temp.file ("data/library.db") };
    juce::StringArray libraryFolders;
    std::unique_ptr<FolderWatcher> watcher; // stops before the scanner it feeds
    std::map<juce::int64, int> timesWritten;
    int scansFinished = 0;
    std::atomic<int> changeCalls { 0 };
};

TEST_F (FolderWatcherTest, NewAndDeletedFilesReachTheLibraryWithoutARescan)
{
    addLibraryFolder ("lib");
    test::writeTone (music ("lib/old.wav"), 200.0);
    scanThenWatch();
    ASSERT_EQ (scalar ("SELECT count(*) FROM songs"), 1);

    // An album copied in: made outside, then copied file by file.
    for (int i = 0; i < 4; ++i)
        test::writeTone (temp.file ("outside/Album/" + juce::String (i) + ".wav"), 300.0 + 40.0 * i);
    ASSERT_TRUE (temp.file ("outside/Album").copyDirectoryTo (music ("lib/Artist/Album")));
    ASSERT_TRUE (songsBecome (5));
    EXPECT_LE (changeCalls.load(), 2); // gathered, not one scan per file

    // A file that appears in a folder made a moment ago is not missed.
    ASSERT_TRUE (music ("lib/New/Deeper").createDirectory());
    test::writeTone (music ("lib/New/Deeper/x.wav"), 900.0);
    ASSERT_TRUE (songsBecome (6));

    ASSERT_TRUE (music ("lib/Artist/Album/2.wav").deleteFile());
    ASSERT_TRUE (songsBecome (5));
    ASSERT_TRUE (music ("lib/New").deleteRecursively());
    ASSERT_TRUE (songsBecome (4));
    EXPECT_EQ (idOf (music ("lib/old.wav")), 1);
}

TEST_F (FolderWatcherTest, MovedFilesAndFoldersKeepTheirSongs)
{
    addLibraryFolder ("lib");
    const auto secondId = addLibraryFolder ("second");
    test::writeTone (music ("lib/Artist/Album/1.wav"), 300.0);
    test::writeTone (music ("lib/Artist/Album/2.wav"), 350.0);
    test::writeTone (music ("lib/Loose/3.wav"), 400.0);
    test::writeTone (music ("lib/Loose/4.wav"), 450.0);
    scanThenWatch();

    std::map<juce::String, juce::int64> ids;
    std::map<juce::String, juce::String> made;
    int plays = 0;
    for (const auto* name : { "Artist/Album/1.wav", "Artist/Album/2.wav", "Loose/3.wav", "Loose/4.wav" })
    {
        ids[name] = idOf (music (juce::String ("lib/") + name));
        test::makeSomethingOf (db, ids[name], ++plays);
        made[name] = test::madeOf (db, ids[name]);
    }

    // An album folder renamed, a file moved to another folder, one to another library folder.
    ASSERT_TRUE (music ("lib/Artist/Album").moveFileTo (music ("lib/Artist/Album (1999)")));
    ASSERT_TRUE (music ("lib/Sorted").createDirectory());
    ASSERT_TRUE (music ("lib/Loose/3.wav").moveFileTo (music ("lib/Sorted/3.wav")));
    ASSERT_TRUE (music ("lib/Loose/4.wav").moveFileTo (music ("second/4.wav")));

    const std::map<juce::String, juce::File> movedTo {
        { "Artist/Album/1.wav", music ("lib/Artist/Album (1999)/1.wav") },
        { "Artist/Album/2.wav", music ("lib/Artist/Album (1999)/2.wav") },
        { "Loose/3.wav", music ("lib/Sorted/3.wav") },
        { "Loose/4.wav", music ("second/4.wav") },
    };
    ASSERT_TRUE (test::waitUntil ([&]
    {
        for (const auto& [name, file] : movedTo)
            if (idOf (file) != ids[name])
                return false;
        return true;
    })) << "moved songs did not keep their ids";

    for (const auto& [name, file] : movedTo)
        EXPECT_EQ (test::madeOf (db, ids[name]), made[name]) << name;
    EXPECT_EQ (scalar ("SELECT folder_id FROM songs WHERE id = " + juce::String (ids["Loose/4.wav"])), secondId);
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs"), 4);
}

// A copy in progress is looked at once, when it is complete.
TEST_F (FolderWatcherTest, AFileBeingWrittenSlowlyIsReadOnceWhenComplete)
{
    addLibraryFolder ("lib");
    scanThenWatch();

    const auto file = music ("lib/big.wav");
    constexpr juce::int64 dataBytes = 200LL * 1024 * 1024;
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // A 16-bit stereo WAV header for the whole length, then its audio in slices.
        out.write ("RIFF", 4);
        out.writeInt ((int) (36 + dataBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (2);
        out.writeInt (44100);
        out.writeInt (44100 * 4);
        out.writeShort (4);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);
        constexpr int slices = 25;
        constexpr int sliceBytes = (int) (dataBytes / slices);
        juce::HeapBlock<char> slice ((size_t) sliceBytes, true);
        for (int i = 0; i < slices; ++i)
        {
            ASSERT_TRUE (out.write (slice.get(), (size_t) sliceBytes));
            out.flush();
            if (i == slices / 2)
            {
                // Another file in the same folder has the folder scanned
                // while the large one is half written.
                test::writeTone (music ("lib/small.wav"), 440.0);
                ASSERT_TRUE (songsBecome (1));
                EXPECT_EQ (idOf (file), -1);
            }
            juce::Thread::sleep (40); // slower than the watcher settles
        }
    }

    ASSERT_TRUE (songsBecome (2));
    const auto id = idOf (file);
    EXPECT_EQ (scalar ("SELECT file_size FROM songs WHERE id = " + juce::String (id)), file.getSize());
    EXPECT_NEAR ((double) scalar ("SELECT CAST(duration AS INTEGER) FROM songs WHERE id = " + juce::String (id)),
                 (double) (dataBytes / (44100 * 4)), 1.0);
    test::runMessageLoopFor (800);
    EXPECT_EQ (timesWritten[id], 1);
}

TEST_F (FolderWatcherTest, ALibraryFolderThatGoesAwayWhileWatchedKeepsItsSongs)
{
    addLibraryFolder ("drive");
    for (int i = 0; i < 3; ++i)
        test::writeTone (music ("drive/album/" + juce::String (i) + ".wav"), 300.0 + 50.0 * i);
    scanThenWatch();
    ASSERT_EQ (scalar ("SELECT count(*) FROM songs"), 3);
    db.exec ("UPDATE songs SET is_favourite = 1");

    const int before = scansFinished;
    // Unmounted: the mount point stays, empty.
    ASSERT_TRUE (music ("drive").moveFileTo (temp.file ("elsewhere")));
    ASSERT_TRUE (music ("drive").createDirectory());
    ASSERT_TRUE (test::waitUntil ([&] { return scansFinished > before && ! scanner.isBusy(); }));
    EXPECT_TRUE (scanner.progress().awayFolders.contains (music ("drive").getFullPathName()));
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs WHERE is_favourite = 1"), 3);
}

// Past the system's limit of watches a folder is looked at whole now and
// then instead, and the log says which and why. The limit is made small here.
TEST_F (FolderWatcherTest, PastTheWatchLimitFoldersAreScannedPeriodically)
{
    addLibraryFolder ("small");
    addLibraryFolder ("large");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (music ("large/" + juce::String (i)).createDirectory());
    scanner.requestScan();
    ASSERT_TRUE (test::waitUntil ([this] { return scansFinished == 1; }));

    test::LogCapture log;
    FolderWatcher::Options options;
    options.maxWatches = 3;
    options.periodicMs = 500;
    startWatching (options);

    EXPECT_EQ (watcher->periodicFolders(), juce::StringArray (music ("large").getFullPathName()));
    const auto warnings = log.linesAt ("warning", "watcher");
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].contains ("limit of watched folders")) << warnings[0];
    EXPECT_TRUE (warnings[0].endsWith (music ("large").getFullPathName())) << warnings[0];

    // A folder past the limit is not watched, and is still looked at.
    test::writeTone (music ("large/4/late.wav"), 500.0);
    ASSERT_TRUE (songsBecome (1));

    // The watched one is followed as ever.
    test::writeTone (music ("small/now.wav"), 600.0);
    ASSERT_TRUE (songsBecome (2));
}

// Nothing that changes, nothing that wakes: the watcher sleeps until the
// folders change.
TEST_F (FolderWatcherTest, QuietFoldersCostNoScans)
{
    addLibraryFolder ("lib");
    test::writeTone (music ("lib/a.wav"), 300.0);
    scanThenWatch();
    test::runMessageLoopFor (700);
    EXPECT_EQ (changeCalls.load(), 0);
    EXPECT_EQ (scansFinished, 1);
    EXPECT_EQ (watcher->watchedFolderCount(), 1);
}
} // namespace
} // namespace zelvo

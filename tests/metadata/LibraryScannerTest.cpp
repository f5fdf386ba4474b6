/*
 * Runs the library scanner against a temporary music folder and a real database, then checks the
 * rows it leaves behind. The fixture makes library folders and files, and scan() requests a whole
 * scan, waiting until the onFinished report flagged finished arrives. It returns a ScanResult with
 * that moment's progress and every report of the scan. Small SQL helpers read single values back.
 * The tests cover adding, updating with user statistics kept, deleting, folders that are away,
 * moves that keep their song ids, batching, holding the write lock, undecodable names and merging
 * of folder targets.
 */
#include "ArtworkTestSupport.h"
#include "AudioFixtures.h"
#include "OneOfEachType.h"
#include "UserMadeRows.h"

#include "library/Database.h"
#include "library/Statement.h"
#include "metadata/FileTimes.h"
#include "metadata/LibraryScan.h"
#include "metadata/LibraryScanner.h"
#include "metadata/Tags.h"
#include "support/SongRows.h"
#include "support/TakWriter.h"
#include "support/TempFolder.h"
#include "support/Tones.h"
#include "support/UnprivilegedUser.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace zelvo
{
namespace
{
// A snapshot of one scan: the scanner's counters when the final report came in, and every report
// received during the scan.
struct ScanResult
{
    ScanProgress progress;
    std::vector<bool> reports; // the onFinished flags, in order
    std::vector<ScanReport> details;

    // Ids from all reports of the scan, sorted, so tests can compare them without caring how they
    // were split into batches.
    std::vector<juce::int64> allWritten() const { return collect (&ScanReport::written); }
    std::vector<juce::int64> allRemoved() const { return collect (&ScanReport::removed); }

private:
    // The pointer to member picks which id list of each report is concatenated.
    std::vector<juce::int64> collect (std::vector<juce::int64> ScanReport::*ids) const
    {
        std::vector<juce::int64> all;
        for (const auto& report : details)
            all.insert (all.end(), (report.*ids).begin(), (report.*ids).end());
        std::sort (all.begin(), all.end());
        return all;
    }
};

class LibraryScannerTest : public ::testing::Test
{
protected:
    LibraryScannerTest()
    {
        // Every report is kept, including batch reports whose finished flag is false, so a test
        // can see both the order of flags and the contents.
        scanner->onFinished = [this] (const ScanReport& report)
        {
            reports.push_back (report.finished);
            details.push_back (report);
        };
    }

    juce::File music (const juce::String& relative) const { return temp.file ("music/" + relative); }

    // With no argument the music root itself becomes the library folder; the returned id is the
    // new folder row's.
    juce::int64 addLibraryFolder (const juce::String& relative = {})
    {
        const auto folder = relative.isEmpty() ? music ("") : music (relative);
        folder.createDirectory();
        return test::insertFolder (db, folder.getFullPathName());
    }

    juce::File addSong (const juce::String& relativePath, const char* extension = ".mp3")
    {
        const auto file = music (relativePath);
        file.getParentDirectory().createDirectory();
        // EXPECT rather than ASSERT, so a failed copy is reported and the helper still returns the
        // path.
        EXPECT_TRUE (test::cachedFixture (test::standardRecipe (extension)).copyFileTo (file));
        return file;
    }

    // Clears the previous scan's reports first, because the wait below checks the last report, and
    // a leftover finished report would end it at once.
    ScanResult scan()
    {
        reports.clear();
        details.clear();
        scanner->requestScan();
        // Batch reports arrive with finished false; only the final one ends the wait.
        EXPECT_TRUE (test::waitUntil ([this] { return ! reports.empty() && reports.back(); }));
        return { scanner->progress(), reports, details };
    }

    // Gives -1 when the query returns no row.
    juce::int64 scalar (const juce::String& sql)
    {
        Statement query (db, sql);
        return query.step() ? query.columnInt (0) : -1;
    }

    juce::int64 songColumn (const juce::File& file, const juce::String& column)
    {
        // The column name is spliced into the SQL and the path is bound, so the helper only works
        // for column names the test writes itself.
        Statement query (db, "SELECT " + column + " FROM songs WHERE path = ?");
        query.bind (1, file.getFullPathName());
        return query.step() ? query.columnInt (0) : -1;
    }

    juce::String songText (const juce::File& file, const juce::String& column)
    {
        Statement query (db, "SELECT " + column + " FROM songs WHERE path = ?");
        query.bind (1, file.getFullPathName());
        // A marker text that no real title can equal, so a missing row shows clearly in a failed
        // comparison.
        return query.step() ? query.columnText (0) : juce::String ("<no row>");
    }

    // SQLite's data_version changes when another connection commits, so an unchanged value proves
    // the scanner wrote nothing.
    juce::int64 dataVersion() { return scalar ("PRAGMA data_version"); }

    juce::File addTone (const juce::String& relativePath, double frequency)
    {
        return test::writeTone (music (relativePath), frequency);
    }

    juce::String madeOf (juce::int64 id) { return test::madeOf (db, id); }
    void makeSomethingOf (juce::int64 id, int plays) { test::makeSomethingOf (db, id, plays); }

    test::TempFolder temp;
    Database db { temp.file ("data/library.db") };
    // Held by pointer so tests can destroy the scanner mid-scan or replace it as on a restart.
    std::unique_ptr<LibraryScanner> scanner = std::make_unique<LibraryScanner> (temp.file ("data/library.db"));
    std::vector<bool> reports;
    std::vector<ScanReport> details;
};

// processed must equal found: every file counted in a finished scan was also handled.
void expectCounts (const ScanProgress& p, int found, int added, int updated, int removed)
{
    EXPECT_EQ (p.found, found);
    EXPECT_EQ (p.processed, found);
    EXPECT_EQ (p.added, added);
    EXPECT_EQ (p.updated, updated);
    EXPECT_EQ (p.removed, removed);
}

TEST_F (LibraryScannerTest, AddsMusicFilesOnceAndAnUnchangedLibraryCostsNoWrite)
{
    const auto folderId = addLibraryFolder();
    const auto mp3 = addSong ("Artist/Album/01.mp3");
    addSong ("Artist/Album/02.flac", ".flac");
    addSong ("Artist/Other/03.ogg", ".ogg");
    addSong ("04.m4a", ".m4a");
    const auto untagged = addSong ("Loose/Untitled Take.aac", ".aac");
    const auto upperCase = addSong ("Loose/Track.MP3");
    music ("Loose/notes.txt").replaceWithText ("liner notes");
    music ("Loose/broken.mp3").replaceWithText ("not music at all");

    const auto first = scan();
    EXPECT_EQ (first.reports, std::vector<bool> { true });
    // Seven found are the six songs and broken.mp3; notes.txt has no music extension and is not
    // counted.
    expectCounts (first.progress, 7, 6, 0, 0); // broken.mp3 counted, not added
    EXPECT_EQ (first.progress.currentFolder, music ("").getFullPathName());

    EXPECT_EQ (scalar ("SELECT count(*) FROM songs"), 6);
    EXPECT_EQ (songText (mp3, "title"), test::fixtureTags::title);
    EXPECT_EQ (songText (mp3, "artist"), test::fixtureTags::artist);
    EXPECT_EQ (songColumn (mp3, "year"), 2003);
    EXPECT_EQ (songColumn (mp3, "track_no"), 3);
    EXPECT_EQ (songColumn (mp3, "folder_id"), folderId);
    EXPECT_EQ (songColumn (mp3, "file_size"), mp3.getSize());
    EXPECT_EQ (songColumn (mp3, "file_mtime"), modificationTimeMs (mp3));
    EXPECT_EQ (songColumn (mp3, "sample_rate"), 44100);
    EXPECT_GT (songColumn (mp3, "added_at"), 0);
    EXPECT_EQ (songText (untagged, "title"), "Untitled Take") << "file name stands in for a missing title";
    // Track.MP3 is taken as well, so the extension is matched without regard to case.
    EXPECT_EQ (songText (upperCase, "title"), test::fixtureTags::title);
    EXPECT_EQ (songText (music ("Loose/broken.mp3"), "title"), "<no row>");

    const auto before = dataVersion();
    const auto second = scan();
    EXPECT_EQ (second.reports, std::vector<bool> { true });
    expectCounts (second.progress, 7, 0, 0, 0);
    EXPECT_EQ (dataVersion(), before) << "nothing was written";
}

TEST_F (LibraryScannerTest, ChangedFilesAreRewrittenKeepingTheirStatistics)
{
    addLibraryFolder();
    const auto touched = addSong ("a.mp3");
    const auto retagged = addSong ("b.flac", ".flac");
    addSong ("c.mp3");
    scan();

    for (const auto& file : { touched, retagged })
        db.exec ("UPDATE songs SET play_count = 5, is_favourite = 1, added_at = 1234 WHERE path = '"
                 + file.getFullPathName() + "'");

    // The modification time is set five seconds ahead so the scan sees a new time even within the
    // same second.
    test::setModified (touched, juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    SongTags tags;
    ASSERT_TRUE (readTags (retagged, tags));
    tags.title = "New Title";
    ASSERT_TRUE (writeTags (retagged, tags));

    const auto result = scan();
    // Three found, two updated: a new mtime alone and a retag each count as one update.
    expectCounts (result.progress, 3, 0, 2, 0);
    EXPECT_EQ (songText (retagged, "title"), "New Title");
    auto rewritten = std::vector<juce::int64> { songColumn (touched, "id"), songColumn (retagged, "id") };
    std::sort (rewritten.begin(), rewritten.end());
    EXPECT_EQ (result.allWritten(), rewritten); // an update keeps the row's id
    EXPECT_TRUE (result.allRemoved().empty());
    for (const auto& file : { touched, retagged })
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_EQ (songColumn (file, "play_count"), 5);
        EXPECT_EQ (songColumn (file, "is_favourite"), 1);
        EXPECT_EQ (songColumn (file, "added_at"), 1234);
        EXPECT_EQ (songColumn (file, "file_mtime"), modificationTimeMs (file));
    }
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs"), 3);
}

TEST_F (LibraryScannerTest, DeletedFilesLoseTheirRowsButSongsAddedOnTheirOwnStay)
{
    addLibraryFolder();
    const auto kept = addSong ("kept.mp3");
    const auto deleted = addSong ("deleted.mp3");
    const auto excluded = addSong ("excluded.mp3");
    db.exec ("INSERT INTO excluded_songs (path) VALUES ('" + excluded.getFullPathName() + "')");
    // A song whose path is outside every library folder, as when a file is opened on its own;
    // scans must leave it.
    const auto loneId = test::insertSong (db, test::SongRow (temp.file ("elsewhere/opened.mp3").getFullPathName()));

    const auto first = scan();
    // Two found: the excluded file is skipped before counting.
    expectCounts (first.progress, 2, 2, 0, 0); // the excluded file is not even counted

    const auto keptId = songColumn (kept, "id");
    const auto deletedId = songColumn (deleted, "id");
    db.exec ("INSERT INTO playlists (id, name, created_at) VALUES (1, 'Mix', 0)");
    // Playlist entries for the song about to be deleted, for a kept one and for the lone one; only
    // the deleted song's entry should go.
    db.exec ("INSERT INTO playlist_songs VALUES (1, " + juce::String (deletedId) + ", 0), (1, "
             + juce::String (keptId) + ", 1), (1, " + juce::String (loneId) + ", 2)");

    ASSERT_TRUE (deleted.deleteFile());
    const auto second = scan();
    expectCounts (second.progress, 1, 0, 0, 1);
    EXPECT_EQ (songColumn (deleted, "id"), -1);
    EXPECT_TRUE (second.allWritten().empty());
    EXPECT_EQ (second.allRemoved(), std::vector<juce::int64> { deletedId });
    EXPECT_TRUE (second.details.back().finished);
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs WHERE id = " + juce::String (loneId)), 1);
    // Three entries minus the deleted song's one leaves two.
    EXPECT_EQ (scalar ("SELECT count(*) FROM playlist_songs"), 2);
    EXPECT_EQ (scalar ("SELECT count(*) FROM playlist_songs WHERE song_id = " + juce::String (deletedId)), 0);
}

// One file of every type the library takes, whoever reads its tags, is a
// song with its title and its length.
TEST_F (LibraryScannerTest, EveryTypeOfTheTableIsASong)
{
    addLibraryFolder();
    const auto files = test::writeOneOfEachType (music ("all"));

    const auto result = scan();
    EXPECT_EQ (result.progress.added, (int) files.size());
    // duration above 0.1 s shows the length was read, not left at zero, for every type.
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs WHERE duration > 0.1"), (int) files.size());
    for (const auto& f : files)
    {
        EXPECT_EQ (songText (f.file, "title"), f.title) << f.file.getFileName();
        EXPECT_EQ (songText (f.file, "artist"), f.artist) << f.file.getFileName();
    }
}

TEST_F (LibraryScannerTest, FilesWhoseNamesDifferOnlyInCaseAreTwoSongsWithTagsOfTheirOwn)
{
    addLibraryFolder();
    const auto upper = addSong ("Album/Case.flac", ".flac");
    const auto lower = addSong ("Album/case.flac", ".flac");
    const auto retitle = [] (const juce::File& file, const juce::String& title)
    {
        SongTags tags;
        ASSERT_TRUE (readTags (file, tags));
        tags.title = title;
        ASSERT_TRUE (writeTags (file, tags));
    };
    retitle (upper, "Upper");
    retitle (lower, "Lower");
    // Excluding a third spelling hides neither.
    db.exec ("INSERT INTO excluded_songs (path) VALUES ('" + music ("Album/CASE.flac").getFullPathName() + "')");

    const auto first = scan();
    // Both spellings are found and added; the excluded CASE.flac does not exist and hides neither.
    expectCounts (first.progress, 2, 2, 0, 0);
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs"), 2);
    EXPECT_EQ (songText (upper, "title"), "Upper");
    EXPECT_EQ (songText (lower, "title"), "Lower");
    const auto upperId = songColumn (upper, "id");
    const auto lowerId = songColumn (lower, "id");
    EXPECT_NE (upperId, lowerId);

    // A rescan rewrites only the file that changed, and each keeps its tags.
    // The change is dated later, as a rescan in the same second as the
    // scan would not otherwise see it.
    retitle (lower, "Lower Again");
    test::setModified (lower, juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    const auto second = scan();
    expectCounts (second.progress, 2, 0, 1, 0);
    EXPECT_EQ (second.allWritten(), std::vector<juce::int64> { lowerId });
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs"), 2);
    EXPECT_EQ (songText (upper, "title"), "Upper");
    EXPECT_EQ (songText (lower, "title"), "Lower Again");
    EXPECT_EQ (songColumn (upper, "id"), upperId);

    // Removing one keeps the other out of the exclusion.
    ASSERT_TRUE (SongsTable (db).removeAndExclude ({ lowerId }));
    const auto third = scan();
    expectCounts (third.progress, 1, 0, 0, 0);
    EXPECT_EQ (songColumn (upper, "id"), upperId);
    EXPECT_EQ (songText (upper, "title"), "Upper");
    EXPECT_EQ (songColumn (lower, "id"), -1);
}

TEST_F (LibraryScannerTest, BatchesOf250WritesAreReportedAsTheyCommit)
{
    addLibraryFolder();
    const auto fixture = test::cachedFixture (test::standardRecipe (".mp3"));
    for (int i = 0; i < 600; ++i)
    {
        const auto file = music ("disc" + juce::String (i / 100) + "/" + juce::String (i) + ".mp3");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (fixture.copyFileTo (file));
    }

    const auto result = scan();
    // 600 files make batches of 250, 250 and 100, so two batch reports come before the finished
    // one.
    EXPECT_EQ (result.reports, (std::vector<bool> { false, false, true }));
    expectCounts (result.progress, 600, 600, 0, 0);
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs"), 600);

    // Each report names exactly the rows of its own commit, with the counters as they stood.
    ASSERT_EQ (result.details.size(), 3u);
    EXPECT_EQ (result.details[0].written.size(), 250u);
    EXPECT_EQ (result.details[1].written.size(), 250u);
    EXPECT_EQ (result.details[2].written.size(), 100u);
    // Counters in a report are running totals: 250 after the first commit and 600 at the end.
    EXPECT_EQ (result.details[0].progress.added, 250);
    EXPECT_EQ (result.details[2].progress.added, 600);
    std::vector<juce::int64> stored;
    Statement ids (db, "SELECT id FROM songs ORDER BY id");
    while (ids.step())
        stored.push_back (ids.columnInt (0));
    // The written ids of all reports together name every stored row exactly once.
    EXPECT_EQ (result.allWritten(), stored);
}

TEST_F (LibraryScannerTest, FolderImageComesAndGoesForSongsWithoutEmbeddedPictures)
{
    addLibraryFolder();
    const auto plain = addSong ("album/plain.mp3");
    const auto withPicture = addSong ("album/pictured.mp3");
    ASSERT_TRUE (writeEmbeddedPicture (withPicture, EmbeddedPicture { test::encodedImage (8, 8, juce::Colours::red), "image/png" }));
    scan();
    // has_artwork is 0 with no picture and 1 with an embedded one; a folder image gives 2 below.
    EXPECT_EQ (songColumn (plain, "has_artwork"), 0);
    EXPECT_EQ (songColumn (withPicture, "has_artwork"), 1);

    const auto cover = test::writeImage (music ("album/Cover.jpg"), 8, 8, juce::Colours::blue);
    const auto newcomer = addSong ("album/new.mp3");
    const auto withCover = scan();
    // Only the new file counts as added; the plain song's artwork value changes without counting
    // as an update.
    expectCounts (withCover.progress, 3, 1, 0, 0);
    EXPECT_EQ (songColumn (plain, "has_artwork"), 2);
    EXPECT_EQ (songColumn (newcomer, "has_artwork"), 2);
    EXPECT_EQ (songColumn (withPicture, "has_artwork"), 1);

    ASSERT_TRUE (cover.deleteFile());
    const auto without = scan();
    expectCounts (without.progress, 3, 0, 0, 0);
    EXPECT_EQ (songColumn (plain, "has_artwork"), 0);
    EXPECT_EQ (songColumn (newcomer, "has_artwork"), 0);
    // Removing the cover brings songs without embedded pictures back to 0, including the one added
    // while it was there.
    EXPECT_EQ (songColumn (withPicture, "has_artwork"), 1);
}

TEST_F (LibraryScannerTest, FolderThatIsGoneKeepsItsSongs)
{
    addLibraryFolder ("drive");
    addLibraryFolder ("drive2"); // shares the beginning of the name, not the folder
    addSong ("drive/a.mp3");
    addSong ("drive/sub/b.mp3");
    const auto sibling = addSong ("drive2/c.mp3");
    addSong ("drive2/d.mp3"); // an emptied folder would look like a drive that is not mounted
    scan();
    ASSERT_EQ (scalar ("SELECT count(*) FROM songs"), 4);

    ASSERT_TRUE (music ("drive").moveFileTo (temp.file ("unplugged"))); // the drive is disconnected
    ASSERT_TRUE (sibling.deleteFile());
    // The missing folder's two songs stay, while the deleted file in the present folder is
    // removed: one found, one removed.
    const auto result = scan();
    expectCounts (result.progress, 1, 0, 0, 1);
    // Only drive is away, although drive2's path begins with the same name.
    EXPECT_EQ (result.progress.awayFolders, juce::StringArray (music ("drive").getFullPathName()));
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs"), 3);
    EXPECT_EQ (songColumn (sibling, "id"), -1);
}

TEST_F (LibraryScannerTest, FollowsLinksOnceAndPassesOverWhatIsNotARegularFile)
{
    addLibraryFolder();
    addSong ("a.mp3");
    const auto outside = temp.file ("outside/b.mp3");
    outside.getParentDirectory().createDirectory();
    ASSERT_TRUE (test::cachedFixture (test::standardRecipe (".mp3")).copyFileTo (outside));

    // A link back to the library root, which a scan must not follow round and round.
    ASSERT_TRUE (music ("").createSymbolicLink (music ("loop"), false));
    // A link to a folder outside the library, whose file does count.
    ASSERT_TRUE (outside.getParentDirectory().createSymbolicLink (music ("linked"), false));
    ASSERT_EQ (::mkfifo (music ("pipe.mp3").getFullPathName().toRawUTF8(), 0600), 0); // would block a reader

    const auto result = scan();
    // Two found: a.mp3 and linked/b.mp3, so nothing reached through the loop link is counted
    // twice, and the pipe is not counted.
    expectCounts (result.progress, 2, 2, 0, 0);
    EXPECT_GT (songColumn (music ("linked/b.mp3"), "id"), 0);
}

TEST_F (LibraryScannerTest, StoppingDuringAScanKeepsWhatWasWrittenAndRemovesNothing)
{
    const auto folderId = addLibraryFolder();
    // A row for a file that does not exist; a scan stopped early must not remove it.
    const auto gone = test::insertSong (db, test::SongRow (music ("gone.mp3").getFullPathName()).inFolder (folderId));

    // Far more files than get read before the stop arrives.
    constexpr int fileCount = 6000;
    const auto fixture = test::cachedFixture (test::standardRecipe (".mp3"));
    for (int i = 0; i < fileCount; ++i)
    {
        const auto file = music ("disc" + juce::String (i / 200) + "/" + juce::String (i) + ".mp3");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (fixture.copyFileTo (file));
    }

    scanner->requestScan();
    // Waits, up to the given timeout, until more files have been processed than the first batch of
    // 250 holds.
    test::pollUntil ([&] { return scanner->progress().processed >= 260; }, 20000);
    // Destroying the scanner stops the scan.
    scanner.reset(); // as when the program quits
    // Runs messages already queued, so any report still on its way would arrive before the check
    // below.
    test::deliverPendingMessages();

    const auto written = scalar ("SELECT count(*) FROM songs WHERE id != " + juce::String (gone));
    // At least the 260 files already processed are in the database, so the partial batch is stored
    // at the stop.
    EXPECT_GE (written, 260);
    EXPECT_LT (written, fileCount);
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs WHERE id = " + juce::String (gone)), 1);
    EXPECT_TRUE (reports.empty()) << "nothing reaches a scanner that is gone";
}
TEST_F (LibraryScannerTest, AnEmptyMountPointKeepsEverySongWithWhatTheUserGaveIt)
{
    const auto folderId = addLibraryFolder ("drive");
    for (int i = 0; i < 30; ++i)
        addSong ("drive/album " + juce::String (i / 10) + "/" + juce::String (i) + ".mp3");
    scan();
    ASSERT_EQ (scalar ("SELECT count(*) FROM songs"), 30);
    db.exec ("UPDATE songs SET is_favourite = 1, play_count = 7");
    db.exec ("INSERT INTO playlists (id, name, created_at) VALUES (1, 'Mix', 0)");
    // Puts every song in one playlist, using the song id as its position.
    db.exec ("INSERT INTO playlist_songs SELECT 1, id, id FROM songs");

    // The drive is not mounted: its mount point is there, and empty.
    ASSERT_TRUE (music ("drive").moveFileTo (temp.file ("unmounted")));
    ASSERT_TRUE (music ("drive").createDirectory());
    const auto result = scan();
    // Nothing found in the empty mount point, and nothing removed.
    expectCounts (result.progress, 0, 0, 0, 0);
    EXPECT_EQ (result.progress.awayFolders, juce::StringArray (music ("drive").getFullPathName()));
    // The final report carries the away folder too, not only the scanner's progress.
    EXPECT_EQ (result.details.back().progress.awayFolders.size(), 1);
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs WHERE is_favourite = 1 AND play_count = 7"), 30);
    EXPECT_EQ (scalar ("SELECT count(*) FROM playlist_songs"), 30);

    // Mounted again, nothing is new and nothing was lost.
    ASSERT_TRUE (music ("drive").deleteRecursively());
    ASSERT_TRUE (temp.file ("unmounted").moveFileTo (music ("drive")));
    const auto back = scan();
    // All thirty are found again with nothing added, so their rows were the same all along.
    expectCounts (back.progress, 30, 0, 0, 0);
    EXPECT_TRUE (back.progress.awayFolders.isEmpty());
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs WHERE folder_id = " + juce::String (folderId)), 30);

    // An empty folder that never held songs is simply empty.
    addLibraryFolder ("fresh");
    // An empty folder with no songs on record is not reported as away.
    EXPECT_TRUE (scan().progress.awayFolders.isEmpty());
}

// Permissions do not stop root, so the scan runs as another user where the
// tests run as root.
TEST_F (LibraryScannerTest, AFolderThatCannotBeListedKeepsItsSongs)
{
    addLibraryFolder();
    for (int i = 0; i < 12; ++i)
        addSong ("locked/" + juce::String (i) + ".mp3");
    const auto outside = addSong ("open/kept.mp3");
    const auto deleted = addSong ("open/deleted.mp3");
    scan();
    ASSERT_EQ (scalar ("SELECT count(*) FROM songs"), 14);
    // Destroys the fixture's scanner; the rest of the test drives a LibraryScan directly in the
    // unprivileged child.
    scanner.reset();

    ASSERT_TRUE (deleted.deleteFile());
    ASSERT_EQ (::chmod (music ("locked").getFullPathName().toRawUTF8(), 0), 0);
    const auto status = test::asUnprivilegedUser (temp.file (""), [&]
    {
        juce::CriticalSection lock;
        ScanProgress progress;
        Database own (temp.file ("data/library.db"));
        // The stop predicate always returns false, so the scan runs to its end.
        LibraryScan scan (own, lock, progress, [] { return false; }, nullptr);
        scan.run();
        // The child's exit status carries the result: 0 when only the locked folder is away, 3
        // otherwise.
        return progress.awayFolders == juce::StringArray (music ("locked").getFullPathName()) ? 0 : 3;
    });
    ::chmod (music ("locked").getFullPathName().toRawUTF8(), 0755);
    ASSERT_EQ (status, 0) << "the locked folder was not reported as away";

    // Fourteen minus the deleted file: the twelve songs under the unlistable folder all stay.
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs"), 13);
    EXPECT_GT (songColumn (outside, "id"), 0);
    EXPECT_EQ (songColumn (deleted, "id"), -1); // what is known to be gone still goes
}

TEST_F (LibraryScannerTest, NamesThatAreNotUtf8AreCountedAndPassedOver)
{
    addLibraryFolder();
    addSong ("fine.mp3");
    const auto folder = music ("").getFullPathName().toStdString();
    const auto fixture = test::cachedFixture (test::standardRecipe (".mp3"));

    // Latin-1 names, as an old disc or another system leaves them: two files,
    // and a folder whose song cannot be named either.
    ASSERT_EQ (::mkdir ((folder + "/\xe9t\xe9").c_str(), 0755), 0);
    // Latin-1 bytes that are not valid UTF-8, written with the C library because juce::File works
    // with Unicode strings.
    for (const std::string name : { "caf\xe9.mp3", "\xff\xfe.mp3", "\xe9t\xe9/song.mp3" })
    {
        ASSERT_TRUE (fixture.copyFileTo (music ("tmp.mp3")));
        ASSERT_EQ (::rename ((folder + "/tmp.mp3").c_str(), (folder + "/" + name).c_str()), 0);
    }

    const auto result = scan();
    // Only fine.mp3 is found; the three undecodable names are counted separately in badNames.
    expectCounts (result.progress, 1, 1, 0, 0);
    EXPECT_EQ (result.progress.badNames, 3);
}

// The scanner reads files while the database is free for everybody else, and
// takes the write lock only to store what a batch found.
TEST_F (LibraryScannerTest, FilesAreReadWithoutHoldingTheWriteLock)
{
    addLibraryFolder();
    const auto fixture = test::cachedFixture (test::standardRecipe (".mp3"));
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (fixture.copyFileTo (music (juce::String (i) + ".mp3")));

    // Another writer holds the lock: the scanner still reads its first batch.
    ASSERT_TRUE (db.exec ("BEGIN IMMEDIATE"));
    scanner->requestScan();
    // Reaching a full batch of processed files while the lock is held shows that reading does not
    // wait for it.
    const bool readWhileLocked = test::waitUntil ([&] { return scanner->progress().processed >= LibraryScan::batchSize; });
    ASSERT_TRUE (db.exec ("COMMIT"));
    EXPECT_TRUE (readWhileLocked);

    ASSERT_TRUE (test::waitUntil ([this] { return ! reports.empty() && reports.back(); }));
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs"), 300);
    // The scanner records how long it held the write lock, and it did take it to store the
    // batches.
    EXPECT_GT (scanner->progress().longestWriteLockMs, 0.0);
}

// A file that moves is the song it was, with all that the user made of it,
// whether it moved within a folder, into another folder, with its whole
// album, or into another library folder; and whether the scan runs while
// the program runs or at its next start.
TEST_F (LibraryScannerTest, MovedFilesKeepTheirSongsWithEverythingMadeOfThem)
{
    struct Case
    {
        const char* name;
        const char* before;
        const char* after;
        // When true the move is made after the scanner is destroyed and the scan runs in a new
        // scanner.
        bool restart; // the move happened while the program was not running
    };
    const Case cases[] {
        { "renamed file", "A/Album/01.wav", "A/Album/01 Intro.wav", false },
        { "renamed album folder", "A/Album/02.wav", "A/Album (2001)/02.wav", false },
        { "moved to another folder", "A/Album/03.wav", "B/Sorted/03.wav", false },
        { "moved to another library folder", "A/Album/04.wav", "second/04.wav", false },
        { "moved while stopped", "A/Album/05.wav", "B/Later/05.wav", true },
    };

    addLibraryFolder ("A");
    addLibraryFolder ("B");
    const auto secondId = addLibraryFolder ("second");
    int tone = 0;
    // Distinct tones make each file's content different, so a moved file can only match its own
    // song.
    for (const auto& c : cases)
        addTone (c.before, 300.0 + 50.0 * tone++);
    addTone ("A/Album/stays.wav", 1000.0);
    scan();

    std::vector<juce::int64> ids;
    std::vector<juce::String> made;
    for (const auto& c : cases)
    {
        ids.push_back (songColumn (music (c.before), "id"));
        // Distinct play counts make each song's user data distinguishable, so a mismatch would
        // show in madeOf.
        makeSomethingOf (ids.back(), (int) ids.size());
        made.push_back (madeOf (ids.back()));
    }
    const auto staysId = songColumn (music ("A/Album/stays.wav"), "id");

    // The first pass moves the four live cases and scans; the second moves the restart case,
    // replaces the scanner and scans.
    for (const bool restart : { false, true })
    {
        for (const auto& c : cases)
        {
            if (c.restart != restart)
                continue;
            music (c.after).getParentDirectory().createDirectory();
            ASSERT_TRUE (music (c.before).moveFileTo (music (c.after))) << c.name;
        }
        if (restart)
        {
            scanner.reset();
            scanner = std::make_unique<LibraryScanner> (temp.file ("data/library.db"));
            // The new scanner has no callback until one is attached again, and scan() needs it.
            scanner->onFinished = [this] (const ScanReport& report)
            {
                reports.push_back (report.finished);
                details.push_back (report);
            };
        }
        const auto result = scan();
        // Four moves in the first pass and one in the second, with nothing added or removed in
        // either.
        EXPECT_EQ (result.progress.moved, restart ? 1 : 4);
        EXPECT_EQ (result.progress.added, 0);
        EXPECT_EQ (result.progress.removed, 0);
        EXPECT_TRUE (result.allRemoved().empty());
    }

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        EXPECT_EQ (songColumn (music (cases[i].after), "id"), ids[i]);
        EXPECT_EQ (songColumn (music (cases[i].before), "id"), -1);
        EXPECT_EQ (madeOf (ids[i]), made[i]);
    }
    EXPECT_EQ (songColumn (music ("second/04.wav"), "folder_id"), secondId);
    EXPECT_EQ (songColumn (music ("A/Album/stays.wav"), "id"), staysId);
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs"), (juce::int64) std::size (cases) + 1);
}

// Only the file that vanished can be the song that moved: a copy leaves its
// original where it was, and a file of the same size with other content is
// another song.
TEST_F (LibraryScannerTest, CopiesAndOtherFilesOfTheSameSizeAreNewSongs)
{
    addLibraryFolder();
    const auto original = addTone ("original.wav", 440.0);
    const auto replaced = addTone ("replaced.wav", 550.0);
    scan();
    const auto originalId = songColumn (original, "id");
    const auto replacedId = songColumn (replaced, "id");
    makeSomethingOf (originalId, 3);
    makeSomethingOf (replacedId, 4);
    const auto madeOfOriginal = madeOf (originalId);

    ASSERT_TRUE (music ("copy").createDirectory());
    ASSERT_TRUE (original.copyFileTo (music ("copy/original.wav")));
    ASSERT_TRUE (replaced.deleteFile());
    const auto other = addTone ("other.wav", 660.0);
    // The new file has the same size as the original but other content, so size alone must not
    // make it a move.
    ASSERT_EQ (other.getSize(), original.getSize());

    const auto result = scan();
    EXPECT_EQ (result.progress.moved, 0);
    // The copy and the other file are added; the replaced file's song is removed rather than given
    // to either.
    EXPECT_EQ (result.progress.added, 2);
    EXPECT_EQ (result.allRemoved(), std::vector<juce::int64> { replacedId });
    EXPECT_EQ (songColumn (original, "id"), originalId);
    EXPECT_EQ (madeOf (originalId), madeOfOriginal);
    for (const auto& file : { music ("copy/original.wav"), other })
    {
        SCOPED_TRACE (file.getFileName());
        const auto id = songColumn (file, "id");
        // Both new files get fresh ids, larger than any existing one, and carry no user data.
        EXPECT_GT (id, replacedId);
        EXPECT_EQ (madeOf (id), test::nothingMade);
    }
}

// A library kept before content keys were stored learns them at the next
// scan, and from then on its files can move.
TEST_F (LibraryScannerTest, SongsStoredWithoutAKeyGetOneAndThenKeepTheirIdsWhenMoved)
{
    const auto folderId = addLibraryFolder();
    const auto file = addTone ("old/song.wav", 440.0);
    scan();
    const auto id = songColumn (file, "id");
    // An empty audio_key stands for a row stored before content keys were kept.
    ASSERT_TRUE (db.exec ("UPDATE songs SET audio_key = ''"));

    // The next scan rewrites just that row to store its key.
    EXPECT_EQ (scan().allWritten(), std::vector<juce::int64> { id });
    EXPECT_TRUE (songText (file, "audio_key").isNotEmpty());
    EXPECT_TRUE (scan().allWritten().empty()); // noted once

    ASSERT_TRUE (music ("new").createDirectory());
    ASSERT_TRUE (file.moveFileTo (music ("new/song.wav")));
    // With a key stored, moving the file keeps its id and its library folder.
    const auto moved = scan();
    EXPECT_EQ (moved.progress.moved, 1);
    EXPECT_EQ (songColumn (music ("new/song.wav"), "id"), id);
    EXPECT_EQ (songColumn (music ("new/song.wav"), "folder_id"), folderId);
}

// A scan of a few folders looks at nothing else: a song elsewhere whose file
// is gone stays until a scan looks there, and a move between two folders
// that changed keeps its song.
TEST_F (LibraryScannerTest, AScanOfChangedFoldersLeavesTheRestAlone)
{
    addLibraryFolder();
    const auto moving = addTone ("from/song.wav", 440.0);
    const auto elsewhere = addTone ("elsewhere/gone.wav", 550.0);
    const auto nested = addTone ("from/deeper/nested.wav", 660.0);
    scan();
    const auto movingId = songColumn (moving, "id");
    const auto elsewhereId = songColumn (elsewhere, "id");
    const auto nestedId = songColumn (nested, "id");

    ASSERT_TRUE (elsewhere.deleteFile());
    ASSERT_TRUE (nested.deleteFile());
    ASSERT_TRUE (music ("to").createDirectory());
    ASSERT_TRUE (moving.moveFileTo (music ("to/song.wav")));

    reports.clear();
    details.clear();
    // Only the two changed folders, neither recursively, so files in other folders and in
    // from/deeper are not examined.
    scanner->requestFolderScan ({ { music ("from").getFullPathName(), false }, { music ("to").getFullPathName(), false } });
    ASSERT_TRUE (test::waitUntil ([this] { return ! reports.empty() && reports.back(); }));
    // A folder scan's report is marked as not covering the whole library.
    EXPECT_FALSE (details.back().wholeLibrary);
    EXPECT_EQ (scanner->progress().moved, 1);
    EXPECT_EQ (songColumn (music ("to/song.wav"), "id"), movingId);
    EXPECT_EQ (scalar ("SELECT count(*) FROM songs WHERE id IN (" + juce::String (elsewhereId) + ", "
                       + juce::String (nestedId) + ")"), 2); // not looked at: "from" was not asked for recursively

    const auto whole = scan();
    EXPECT_TRUE (whole.details.back().wholeLibrary);
    auto gone = std::vector<juce::int64> { elsewhereId, nestedId };
    std::sort (gone.begin(), gone.end());
    // The whole scan then removes both songs whose files had gone.
    EXPECT_EQ (whole.allRemoved(), gone);
}

TEST (ScanTargets, RepeatsAndFoldersBelowRecursiveOnesAreLookedAtOnce)
{
    const std::vector<ScanTarget> asked { { "/m/b", false }, { "/m/a", false }, { "/m/a/x", false },
                                          { "/m/b", true },  { "/m/b/y/z", false }, { "/m/b c", false },
                                          { "/m/a", false } };
    // Targets come back sorted by path with repeats joined. /m/b asked both ways stays recursive,
    // and /m/b/y/z is dropped under it. /m/a/x stays because /m/a is not recursive, and "/m/b c"
    // stays because it is not below /m/b.
    const std::vector<ScanTarget> merged { { "/m/a", false }, { "/m/a/x", false }, { "/m/b", true }, { "/m/b c", false } };
    EXPECT_EQ (mergedTargets (asked), merged);
}

} // namespace
} // namespace zelvo

/*
 * Tests LibraryRecovery on a 300-song library in a temporary folder, using a fixed moment that
 * yields names such as library-damaged-2025-02-14-210509.db. moveAside renames the library
 * together with its -wal and -shm files. restoreNewestBackup moves the damaged file aside and
 * copies the newest intact backup into its place. carryOut applies a Choice: restoring a backup,
 * or starting a new library, after which opening the path gives an empty database.
 */
#include "library/Database.h"
#include "library/LibraryBackups.h"
#include "library/LibraryRecovery.h"
#include "support/LibraryDamage.h"
#include "support/SongRows.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
juce::Time at (int year, int month, int day, int hours, int minutes, int seconds = 0)
{
    return juce::Time (year, month - 1, day, hours, minutes, seconds, 0, true);
}

const juce::Time moment = at (2025, 2, 14, 21, 5, 9);

juce::File beside (const juce::File& file, const char* ending)
{
    // This appends the ending to the whole path, so library.db with "-wal" becomes library.db-wal,
    // matching how the log files are named.
    return juce::File (file.getFullPathName() + ending);
}

class LibraryRecoveryTest : public ::testing::Test
{
protected:
    LibraryRecoveryTest() { test::buildLibrary (library, 300); }

    /** Leaves the library as a damaged one is left: a committed change still
        in the write-ahead log beside it, and the shared-memory file. */
    void leaveWithItsLog()
    {
        Database db (library);
        ASSERT_TRUE (db.exec ("INSERT INTO settings VALUES ('only.in.the.log', '1')"));
        // The insert is committed, and reporting damage on this connection is what leaves the log
        // and shared-memory files on disk for the tests to find.
        db.reportDamage ("found by the test");
    }

    test::TempFolder temp;
    const juce::File library = temp.file ("data/library.db");
    LibraryBackups backups { temp.file ("data/backups") };
};

TEST_F (LibraryRecoveryTest, MovingAsideKeepsTheFileAndItsLogUnderADatedName)
{
    leaveWithItsLog();
    std::map<juce::String, juce::String> hashes;
    for (const auto* ending : { "", "-wal", "-shm" })
    {
        ASSERT_TRUE (beside (library, ending).existsAsFile()) << ending;
        hashes[ending] = test::fileHash (beside (library, ending));
    }

    // The -wal and -shm files follow the new name, so the aside copy can still be opened with its
    // log.
    const auto aside = LibraryRecovery::moveAside (library, moment);
    EXPECT_EQ (aside, temp.file ("data/library-damaged-2025-02-14-210509.db"));
    for (const auto* ending : { "", "-wal", "-shm" })
    {
        EXPECT_FALSE (beside (library, ending).exists()) << ending;
        EXPECT_EQ (test::fileHash (beside (aside, ending)), hashes[ending]) << ending;
    }

    // Another in the same second does not take its place.
    test::buildLibrary (library, 3);
    // A second move in the same second gets a -2 suffix instead of overwriting the first aside
    // file, whose hash is checked next.
    EXPECT_EQ (LibraryRecovery::moveAside (library, moment), temp.file ("data/library-damaged-2025-02-14-210509-2.db"));
    EXPECT_EQ (test::fileHash (aside), hashes[""]);

    // With no library file left, moveAside returns an empty File.
    EXPECT_EQ (LibraryRecovery::moveAside (library, moment), juce::File()); // nothing left to move
}

TEST_F (LibraryRecoveryTest, RestoringPutsTheNewestIntactBackupInPlaceAndKeepsTheDamagedFile)
{
    {
        Database source (library);
        ASSERT_NE (backups.make (source, at (2025, 1, 10, 8, 0)), juce::File());
        test::insertSong (source, test::SongRow ("/media/music-drive/new.flac"));
        // The 11 January backup holds 301 songs (300 + 1), which tells it apart from the 300-song
        // backup of 10 January.
        ASSERT_NE (backups.make (source, at (2025, 1, 11, 8, 0)), juce::File());
    }
    // The newest of all did not survive: the one before it is used.
    const auto broken = backups.folder().getChildFile ("library-2025-01-12-080000.db");
    ASSERT_TRUE (backups.newest().copyFileTo (broken));
    test::damage (broken, test::Damage::randomBytes);

    test::damage (library, test::Damage::randomBytes);
    const auto damagedHash = test::fileHash (library);

    const auto used = LibraryRecovery::restoreNewestBackup (library, backups, moment);
    EXPECT_EQ (used.getFileName(), "library-2025-01-11-080000.db");
    // The damaged 12 January copy is skipped, so the 301-song backup is restored.
    EXPECT_EQ (test::songCount (library), 301);
    EXPECT_EQ (test::fileHash (temp.file ("data/library-damaged-2025-02-14-210509.db")), damagedHash);
    // Three files remain, so the backup used is copied into place, not moved.
    EXPECT_EQ (backups.list().size(), 3); // restoring takes a copy

    Database restored (library);
    EXPECT_TRUE (restored.allowsWrites());
}

TEST_F (LibraryRecoveryTest, WithoutABackupNothingIsRestoredAndNothingMoved)
{
    test::damage (library, test::Damage::truncated);
    const auto damagedHash = test::fileHash (library);

    EXPECT_EQ (LibraryRecovery::restoreNewestBackup (library, backups, moment), juce::File());
    EXPECT_FALSE (LibraryRecovery::carryOut (LibraryRecovery::Choice::restoreBackup, library, backups, moment));
    EXPECT_EQ (test::fileHash (library), damagedHash);
    // With no backup, nothing is moved aside: the data folder still holds only the library file.
    EXPECT_EQ (library.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST_F (LibraryRecoveryTest, StartingANewLibraryLeavesRoomForAFreshOne)
{
    leaveWithItsLog();
    ASSERT_TRUE (LibraryRecovery::carryOut (LibraryRecovery::Choice::startNewLibrary, library, backups, moment));

    Database fresh (library);
    EXPECT_TRUE (fresh.allowsWrites());
    // The empty database opened at the old path is at the current schema version.
    EXPECT_EQ (fresh.userVersion(), Database::schemaVersion);
    EXPECT_EQ (test::songCount (library), 0);
    // The damaged library moved aside keeps all 300 of its songs.
    EXPECT_EQ (test::songCount (temp.file ("data/library-damaged-2025-02-14-210509.db")), 300);
}
} // namespace
} // namespace zelvo

/*
 * Tests LibraryBackups and LibraryUpkeep against a 300-song library that is built in a temporary
 * folder before each test. A backup is a standalone database file named
 * library-YYYY-MM-DD-HHMMSS.db after the time given to make. Backups are listed newest first and
 * pruned to the newest three, with one kept per calendar day. The later tests drive LibraryUpkeep
 * through start, libraryChanged and backUpBeforeQuitting, and check that a damaged library is
 * never backed up or altered. Each test closes its connections, through a nested scope or by
 * destroying the upkeep, before it inspects the backup folder.
 */
#include "library/Database.h"
#include "library/LibraryBackups.h"
#include "library/LibraryUpkeep.h"
#include "library/Statement.h"
#include "support/LibraryDamage.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
juce::Time at (int year, int month, int day, int hours, int minutes, int seconds = 0)
{
    // juce::Time takes a zero-based month and, with the final true, local time, so at (2025, 3, 1,
    // ...) means 1 March in local time.
    return juce::Time (year, month - 1, day, hours, minutes, seconds, 0, true);
}

juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    return names;
}

class LibraryBackupsTest : public ::testing::Test
{
protected:
    LibraryBackupsTest() { test::buildLibrary (library, 300); }

    test::TempFolder temp;
    // Members are initialised in declaration order, so temp must stay above library and backups,
    // which both take paths from it.
    const juce::File library = temp.file ("data/library.db");
    LibraryBackups backups { temp.file ("data/backups") };
};

TEST_F (LibraryBackupsTest, ABackupIsAWholeDatabaseOfItsOwnNamedAfterItsTime)
{
    juce::File made;
    {
        Database source (library);
        // The nested scope closes the source connection before the backup file is read below.
        made = backups.make (source, at (2025, 3, 1, 14, 2, 7));
    }
    EXPECT_EQ (made, temp.file ("data/backups/library-2025-03-01-140207.db"));
    EXPECT_EQ (LibraryBackups::timeOf (made), at (2025, 3, 1, 14, 2, 7));
    EXPECT_TRUE (LibraryBackups::isIntact (made));
    EXPECT_EQ (test::songCount (made), 300);

    // Not tied to a write-ahead log: the file alone is the whole backup.
    juce::MemoryBlock header;
    ASSERT_TRUE (made.loadFileAsData (header));
    // Byte 18 of the SQLite header is the write version, and 1 means rollback-journal mode rather
    // than WAL, so no -wal file is needed beside the backup.
    EXPECT_EQ (static_cast<const char*> (header.getData())[18], 1);
    // Exactly one file, so make leaves no temporary or journal file behind.
    EXPECT_EQ (backups.folder().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST_F (LibraryBackupsTest, TheNewestThreeAreKeptAndOtherFilesLeftAlone)
{
    backups.folder().createDirectory();
    const auto notes = backups.folder().getChildFile ("notes.txt");
    const auto oddName = backups.folder().getChildFile ("library-old.db");
    notes.replaceWithText ("mine");
    oddName.replaceWithText ("mine too");

    Database source (library);
    // Five daily backups, 1 to 5 March, of which only the newest three should survive pruning.
    for (int day = 1; day <= 5; ++day)
        ASSERT_NE (backups.make (source, at (2025, 3, day, 9, 30)), juce::File());

    EXPECT_EQ (namesOf (backups.list()), juce::StringArray ({ "library-2025-03-05-093000.db", "library-2025-03-04-093000.db",
                                                              "library-2025-03-03-093000.db" }));
    EXPECT_EQ (backups.newest().getFileName(), "library-2025-03-05-093000.db");
    // Pruning touches only names that parse as backup times: notes.txt and library-old.db both
    // survive.
    EXPECT_TRUE (notes.existsAsFile());
    EXPECT_TRUE (oddName.existsAsFile());
}

TEST_F (LibraryBackupsTest, OneIsDueEachDay)
{
    EXPECT_TRUE (backups.isDue (at (2025, 3, 1, 9, 0)));

    Database source (library);
    backups.make (source, at (2025, 3, 1, 9, 0));

    struct Case
    {
        juce::Time now;
        bool due;
    };
    // After a backup at 1 March 09:00, any time later that day is not due. Midnight of 2 March is
    // due, and so is 28 February, so a clock set back to another day also counts as due.
    for (const auto& c : { Case { at (2025, 3, 1, 9, 0, 1), false }, Case { at (2025, 3, 1, 23, 59, 59), false },
                           Case { at (2025, 3, 2, 0, 0), true }, Case { at (2025, 2, 28, 12, 0), true } })
        EXPECT_EQ (backups.isDue (c.now), c.due) << c.now.toISO8601 (true);
}

TEST_F (LibraryBackupsTest, NothingIsMadeFromADamagedDatabaseAndNoUnfinishedCopyStays)
{
    backups.folder().createDirectory();
    const auto leftover = backups.folder().getChildFile ("library-2025-02-01-080000.db.partial");
    leftover.replaceWithText ("cut short");

    Database source (library);
    // A successful make clears an unfinished .partial file left in the folder.
    ASSERT_NE (backups.make (source, at (2025, 3, 1, 9, 0)), juce::File());
    EXPECT_FALSE (leftover.exists());

    source.reportDamage ("found by the test");
    // Once damage is reported on the source, make returns an empty File, and the folder still
    // holds only the first backup with no partial copy.
    EXPECT_EQ (backups.make (source, at (2025, 3, 2, 9, 0)), juce::File());
    EXPECT_EQ (namesOf (backups.list()), juce::StringArray ({ "library-2025-03-01-090000.db" }));
    EXPECT_EQ (backups.folder().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST_F (LibraryBackupsTest, ABackupThatFailsTheCheckIsNotIntact)
{
    backups.folder().createDirectory();
    const auto broken = backups.folder().getChildFile ("library-2025-03-01-090000.db");
    ASSERT_TRUE (library.copyFileTo (broken));
    test::damage (broken, test::Damage::scrambledPages);

    EXPECT_FALSE (LibraryBackups::isIntact (broken));
    // A backup file that does not exist is not intact.
    EXPECT_FALSE (LibraryBackups::isIntact (backups.folder().getChildFile ("library-2025-03-02-090000.db")));
    // The check applies to any database file, so the undamaged library passes.
    EXPECT_TRUE (LibraryBackups::isIntact (library));
}

TEST_F (LibraryBackupsTest, ANewerBackupOfTheSameDayTakesTheOldersPlace)
{
    Database source (library);
    ASSERT_NE (backups.make (source, at (2025, 3, 1, 23, 0)), juce::File());
    ASSERT_NE (backups.make (source, at (2025, 3, 2, 9, 0)), juce::File());
    ASSERT_TRUE (source.exec ("DELETE FROM songs WHERE id IN (SELECT id FROM songs LIMIT 100)"));
    // The 18:30 backup replaces the 09:00 one of the same day, and the 23:00 backup from the day
    // before stays, giving two files. The newest reflects the 100 deleted songs (300 - 100 = 200).
    ASSERT_NE (backups.make (source, at (2025, 3, 2, 18, 30)), juce::File());

    EXPECT_EQ (namesOf (backups.list()), juce::StringArray ({ "library-2025-03-02-183000.db", "library-2025-03-01-230000.db" }));
    EXPECT_EQ (test::songCount (backups.newest()), 200);
}

bool waitUntilFinished (const LibraryUpkeep& upkeep)
{
    return test::pollUntil ([&] { return upkeep.isFinished(); }, 30000);
}

juce::int64 favouritesIn (const juce::File& file)
{
    Database db (file);
    Statement count (db, "SELECT COUNT(*) FROM songs WHERE is_favourite = 1");
    // Returns -1 when the query yields no row, so a failed read cannot match an expected count.
    return count.step() ? count.columnInt (0) : -1;
}

// The day's backup holds what the user did that day: it is taken after a
// change (not at start), brought up to date at quit, and stays one a day.
TEST_F (LibraryBackupsTest, TheDaysBackupFollowsTheUsersChangesAndIsBroughtUpToDateAtQuit)
{
    Database user (library);
    const auto favour = [&] (int id) { ASSERT_TRUE (user.exec ("UPDATE songs SET is_favourite = 1 WHERE id = " + juce::String (id))); };
    // The second value is an hour in milliseconds, matching the "within the hour" wait below. The
    // first keeps the wait after a change short.
    const LibraryUpkeep::Timing quick { 50, 60 * 60 * 1000 };
    {
        LibraryUpkeep upkeep (library, backups.folder(), quick);
        upkeep.start();
        ASSERT_TRUE (waitUntilFinished (upkeep));
        EXPECT_TRUE (backups.list().isEmpty()); // the check at start makes none

        favour (1);
        upkeep.libraryChanged();
        // The change leads to the day's first backup, which shows favourite 1.
        ASSERT_TRUE (test::pollUntil ([&] { return backups.list().size() == 1; }, 30000));
        EXPECT_EQ (favouritesIn (backups.newest()), 1);

        // Within the hour the backup waits; quitting brings it up to date.
        favour (2);
        upkeep.libraryChanged();
        // The second change falls inside the hour, so no backup is made for it until quitting
        // replaces the day's file with one that holds favourite 2.
        upkeep.backUpBeforeQuitting();
    }
    ASSERT_EQ (backups.list().size(), 1);
    EXPECT_EQ (favouritesIn (backups.newest()), 2);
    EXPECT_EQ (test::songCount (backups.newest()), 300);

    // A run with nothing changed leaves the day's backup as it is.
    const auto made = backups.newest();
    {
        LibraryUpkeep again (library, backups.folder(), quick);
        again.start();
        ASSERT_TRUE (waitUntilFinished (again));
        again.backUpBeforeQuitting();
    }
    // The list still holds the same single file, so start and quit made nothing when there was no
    // change.
    EXPECT_EQ (backups.list(), juce::Array<juce::File> { made });
}

// Nothing was backed up yet today: quitting takes the day's backup, changes or not.
TEST_F (LibraryBackupsTest, QuittingTakesTheDaysBackupWhenThereIsNoneYet)
{
    {
        LibraryUpkeep upkeep (library, backups.folder());
        upkeep.start();
        // This is called without waiting for the start check to finish, and a backup is still made
        // because none exists for today.
        upkeep.backUpBeforeQuitting();
    }
    ASSERT_EQ (backups.list().size(), 1);
    // The backup is stamped with the real current time, so it counts as today's.
    EXPECT_FALSE (backups.isDue (juce::Time::getCurrentTime()));
    EXPECT_EQ (test::songCount (backups.newest()), 300);
}

TEST_F (LibraryBackupsTest, TheUpkeepFindsDamageTheLibraryHasNotMetAndMakesNoBackup)
{
    test::damage (library, test::Damage::scrambledPages);
    const auto before = test::fileHash (library);
    {
        // A second connection, opened before the check, shows that damage found by the upkeep is
        // reported to other connections on the same file.
        Database watcher (library);
        ASSERT_TRUE (watcher.allowsWrites());

        LibraryUpkeep upkeep (library, backups.folder());
        upkeep.start();
        ASSERT_TRUE (waitUntilFinished (upkeep));

        ASSERT_TRUE (watcher.problem().has_value());
        EXPECT_EQ (watcher.problem()->kind, DatabaseProblem::Kind::damaged);
        EXPECT_FALSE (watcher.allowsWrites());

        // Neither a change nor quitting backs a damaged file up.
        upkeep.libraryChanged();
        upkeep.backUpBeforeQuitting();
    }
    EXPECT_TRUE (backups.list().isEmpty());
    // The unchanged hash shows the upkeep left the damaged file untouched.
    EXPECT_EQ (test::fileHash (library), before);
}
} // namespace
} // namespace zelvo

#include "library/Database.h"
#include "library/Statement.h"
#include "library/Transaction.h"
#include "support/LibraryDamage.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zelvo
{
namespace
{
using Kind = DatabaseProblem::Kind;

struct OpenFailure
{
    test::Damage damage;
    Kind kind;
    const char* detail;
};

std::string nameOfDamage (const ::testing::TestParamInfo<OpenFailure>& param)
{
    return test::nameOf (param.param.damage);
}

void PrintTo (const OpenFailure& failure, std::ostream* out)
{
    *out << test::nameOf (failure.damage);
}

class DatabaseOpenFailure : public ::testing::TestWithParam<OpenFailure>
{
};

// Whatever is wrong with the file, opening says what, once, leaves the file
// as it was, and keeps every other connection to it away as well.
TEST_P (DatabaseOpenFailure, SaysWhatItIsAndLeavesTheFileAsItWas)
{
    test::TempFolder temp;
    const auto file = temp.file ("library.db");
    test::buildLibrary (file, 300);
    test::damage (file, GetParam().damage);
    const auto before = test::fileHash (file);

    {
        test::LogCapture log;
        Database db (file);
        EXPECT_FALSE (db.isOpen());
        EXPECT_FALSE (db.allowsWrites());
        ASSERT_TRUE (db.problem().has_value());
        EXPECT_EQ (db.problem()->kind, GetParam().kind);
        EXPECT_EQ (db.problem()->detail,
                   juce::String (GetParam().detail).replace ("{version}", juce::String (Database::schemaVersion)));

        Database second (file);
        EXPECT_FALSE (second.isOpen());
        EXPECT_FALSE (second.exec ("INSERT INTO settings VALUES ('a', 'b')"));

        const auto errors = log.linesAt ("error", "database");
        ASSERT_EQ (errors.size(), 1) << log.lines().joinIntoString ("\n");
        EXPECT_TRUE (errors[0].endsWith ("Couldn't open the library database: " + db.openError())) << errors[0];
    }

    EXPECT_EQ (test::fileHash (file), before);
}

INSTANTIATE_TEST_SUITE_P (Damage, DatabaseOpenFailure,
                          ::testing::Values (OpenFailure { test::Damage::randomBytes, Kind::notADatabase, "file is not a database" },
                                             OpenFailure { test::Damage::truncated, Kind::damaged, "database disk image is malformed" },
                                             OpenFailure { test::Damage::newerVersion, Kind::newerVersion,
                                                           "it is at schema version 99, newer than this program's {version}" }),
                          nameOfDamage);

/** A library whose songs table's root page is noise: it opens, and the
    first statement that reads the songs runs into the damage. */
class DamageFoundLater : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::buildLibrary (file, 300);

        sqlite3* raw = nullptr;
        sqlite3_stmt* q = nullptr;
        sqlite3_open (file.getFullPathName().toRawUTF8(), &raw);
        sqlite3_prepare_v2 (raw, "SELECT rootpage FROM sqlite_master WHERE name = 'songs'", -1, &q, nullptr);
        ASSERT_EQ (sqlite3_step (q), SQLITE_ROW);
        const auto rootPage = sqlite3_column_int64 (q, 0);
        sqlite3_finalize (q);
        sqlite3_close (raw);

        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition ((rootPage - 1) * 4096);
        juce::Random noise (99);
        for (int i = 0; i < 4096; ++i)
            out.writeByte ((char) noise.nextInt (256));
        out.flush();
    }

    test::TempFolder temp;
    const juce::File file = temp.file ("library.db");
};

// Damage met by a statement on one connection stops every connection to the
// file from writing, even a transaction begun before; reading goes on; and
// what was committed before the damage came to light stays out of the file.
TEST_F (DamageFoundLater, OnOneConnectionStopsWritesOnEveryConnectionAndTheFileStaysAsItWas)
{
    const auto before = test::fileHash (file);
    test::LogCapture log;
    {
        Database reader (file);
        Database writer (file);
        ASSERT_TRUE (reader.allowsWrites());
        ASSERT_TRUE (writer.allowsWrites());

        ASSERT_TRUE (writer.exec ("INSERT INTO settings VALUES ('written.before', '1')"));
        Transaction pending (writer);
        ASSERT_TRUE (pending.begin());
        ASSERT_TRUE (writer.exec ("INSERT INTO settings VALUES ('written.inside', '1')"));

        Statement songs (reader, "SELECT title FROM songs");
        while (songs.step())
        {
        }
        EXPECT_EQ (songs.lastResult() & 0xff, SQLITE_CORRUPT);

        for (auto* db : { &reader, &writer })
        {
            EXPECT_FALSE (db->allowsWrites());
            ASSERT_TRUE (db->problem().has_value());
            EXPECT_EQ (db->problem()->kind, Kind::damaged);
        }

        EXPECT_FALSE (pending.commit());
        EXPECT_FALSE (writer.exec ("INSERT INTO settings VALUES ('written.after', '1')"));
        Statement update (reader, "UPDATE settings SET value = '0.1' WHERE key = 'player.volume'");
        EXPECT_FALSE (update.run());
        EXPECT_EQ (update.lastResult(), Database::refused);

        Statement read (reader, "SELECT value FROM settings WHERE key = 'player.volume'");
        ASSERT_TRUE (read.step());
        EXPECT_EQ (read.columnText (0), "0.500000");

        Database latecomer (file);
        EXPECT_FALSE (latecomer.isOpen());
    }

    const auto errors = log.linesAt ("error", "database");
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].endsWith ("The library database is damaged (database disk image is malformed): "
                                     "nothing more is written to it")) << errors[0];

    EXPECT_EQ (test::fileHash (file), before);

    // What was committed before lies in the log beside the file, and goes
    // with it; the transaction that was open is gone.
    EXPECT_TRUE (juce::File (file.getFullPathName() + "-wal").existsAsFile());
    sqlite3* raw = nullptr;
    sqlite3_stmt* q = nullptr;
    sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2 (raw, "SELECT group_concat(key) FROM settings WHERE key LIKE 'written.%'", -1, &q, nullptr);
    ASSERT_EQ (sqlite3_step (q), SQLITE_ROW);
    EXPECT_STREQ (reinterpret_cast<const char*> (sqlite3_column_text (q, 0)), "written.before");
    sqlite3_finalize (q);
    sqlite3_close (raw);
}

// The record is of the file, not of the run: once every connection has
// closed, the file is judged afresh.
TEST_F (DamageFoundLater, IsForgottenOnceNothingHasTheFileOpen)
{
    {
        Database db (file);
        Statement (db, "SELECT title FROM songs").step();
        ASSERT_TRUE (db.problem().has_value());
    }
    Database again (file);
    EXPECT_TRUE (again.allowsWrites());
    EXPECT_FALSE (again.problem().has_value());
}
} // namespace
} // namespace zelvo

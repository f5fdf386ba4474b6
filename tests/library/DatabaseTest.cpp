/*
 * Tests Database, Statement and Transaction on temporary library files. Covered are creating the
 * schema, migrating older versions, refusing newer ones, failing to open, foreign-key cascades,
 * case rules for paths and names, locking between two connections, and what is logged. Helpers
 * read one integer, list the schema's tables and indexes, insert a song, and build a file at an
 * older schema version by running the first migration scripts directly through SQLite. Raw sqlite3
 * calls are used wherever a file must be set up or inspected without going through Database.
 */
#include "library/Database.h"
#include "library/SchemaMigrations.h"
#include "library/Statement.h"
#include "library/Transaction.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace zelvo
{
namespace
{
// Returns the first column of the first row, or -1 when no row comes back, which also covers a
// statement that failed to prepare.
juce::int64 scalar (Database& db, const juce::String& sql)
{
    Statement q (db, sql);
    return q.step() ? q.columnInt (0) : -1;
}

// Lists user tables and indexes sorted by name, leaving out SQLite's own sqlite_ objects.
juce::StringArray schemaObjects (Database& db)
{
    juce::StringArray names;
    Statement q (db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'index') "
                     "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (q.step())
        names.add (q.columnText (0));
    return names;
}

// Builds a database at an older schema version by running only the first scripts.
void createAtVersion (const juce::File& file, int version)
{
    // Script v sits at index v - 1. user_version is then set by hand, so a file built for version
    // 1 has script 1 applied and reports version 1. A failed ASSERT only returns from this helper.
    sqlite3* raw = nullptr;
    ASSERT_EQ (sqlite3_open (file.getFullPathName().toRawUTF8(), &raw), SQLITE_OK);
    for (int v = 1; v <= version; ++v)
        ASSERT_EQ (sqlite3_exec (raw, schemaMigrationScripts()[(size_t) v - 1].toRawUTF8(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_exec (raw, ("PRAGMA user_version = " + juce::String (version)).toRawUTF8(), nullptr, nullptr, nullptr);
    sqlite3_close (raw);
}

// A folderId of 0 stores NULL, so the song belongs to no folder. Returns the id of the new row.
juce::int64 addSong (Database& db, const juce::String& path, juce::int64 folderId = 0)
{
    Statement insert (db, "INSERT INTO songs (path, folder_id, title, added_at) VALUES (?, ?, 't', 1)");
    insert.bind (1, path);
    if (folderId != 0)
        insert.bind (2, folderId);
    else
        insert.bindNull (2);
    EXPECT_TRUE (insert.run());
    return db.lastInsertRowId();
}

// The file lies in folders that do not exist yet, and opening creates them. The new file has every
// table and index, WAL journaling, foreign keys on and synchronous NORMAL.
TEST (Database, NewFolderGetsTheWholeSchemaAtTheCurrentVersion)
{
    test::TempFolder temp;
    const auto file = temp.file ("fresh/sub/library.db");
    Database db (file);

    ASSERT_TRUE (db.isOpen());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (db.userVersion(), Database::schemaVersion);
    EXPECT_EQ (schemaObjects (db), juce::StringArray ({
        "excluded_songs", "favourite_artists", "folders", "idx_play_history_song", "idx_playlist_songs",
        "idx_songs_folder", "lyrics", "online_covers", "play_history", "playlist_songs", "playlists",
        "scrobble_queue", "settings", "song_analysis", "song_loudness", "songs", "waveforms" }));
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM waveforms"), 0);

    Statement mode (db, "PRAGMA journal_mode");
    ASSERT_TRUE (mode.step());
    EXPECT_EQ (mode.columnText (0), "wal");
    EXPECT_EQ (scalar (db, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ (scalar (db, "PRAGMA synchronous"), 1); // NORMAL
}

// A version 1 file holding a song, a waveform and a setting is brought up to the current version.
// The waveform row is gone, the song and setting remain, and tables from later scripts appear.
TEST (Database, VersionOneMigratesToTheCurrentVersionAndDropsCachedWaveforms)
{
    test::TempFolder temp;
    const auto file = temp.file ("library.db");
    createAtVersion (file, 1);
    {
        sqlite3* raw = nullptr;
        sqlite3_open (file.getFullPathName().toRawUTF8(), &raw);
        sqlite3_exec (raw,
                      "INSERT INTO songs (id, path, title, added_at) VALUES (1, '/m/a.mp3', 'a', 1);"
                      "INSERT INTO waveforms VALUES (1, 5, x'0102');"
                      "INSERT INTO settings VALUES ('ui.theme', 'light');",
                      nullptr, nullptr, nullptr);
        sqlite3_close (raw);
    }

    Database db (file);
    EXPECT_EQ (db.userVersion(), Database::schemaVersion);
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM waveforms"), 0);
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM songs"), 1);
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM settings"), 1);
    EXPECT_TRUE (schemaObjects (db).contains ("excluded_songs"));
    EXPECT_TRUE (schemaObjects (db).contains ("online_covers"));
}

TEST (Database, CurrentVersionRunsNoScript)
{
    test::TempFolder temp;
    const auto file = temp.file ("library.db");
    {
        Database db (file);
        // Would be dropped again by script 2 if it ran.
        EXPECT_TRUE (db.exec ("INSERT INTO songs (id, path, title, added_at) VALUES (1, '/a', 'a', 1);"
                              "INSERT INTO waveforms VALUES (1, 5, x'01')"));
    }
    Database again (file);
    EXPECT_EQ (again.userVersion(), Database::schemaVersion);
    EXPECT_EQ (scalar (again, "SELECT count(*) FROM waveforms"), 1);
}

// Setting user_version to 7 makes the file newer than this program. Opening it is then refused,
// one error is logged, and the bytes stay unchanged.
TEST (Database, ANewerVersionIsNotOpenedAndLeftAsItIs)
{
    test::TempFolder temp;
    const auto file = temp.file ("library.db");
    {
        Database db (file);
        db.exec ("PRAGMA user_version = 7");
    }
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    {
        test::LogCapture log;
        Database again (file);
        EXPECT_FALSE (again.isOpen());
        ASSERT_TRUE (again.problem().has_value());
        EXPECT_EQ (again.problem()->kind, DatabaseProblem::Kind::newerVersion);
        EXPECT_EQ (again.openError(), "it is at schema version 7, newer than this program's " + juce::String (Database::schemaVersion));

        const auto errors = log.linesAt ("error", "database");
        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].endsWith ("Couldn't open the library database: " + again.openError())) << errors[0];
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (after == before);
}

// A stray excluded_songs table makes script 2 fail, and the failure is logged once with the target
// version. Afterwards user_version is still 1, the waveform row that script 2 would drop is still
// there, and online_covers was never created. Once the table is dropped, the next open migrates
// fully.
TEST (Database, AFailedMigrationLeavesThePreviousVersionUnopenedAndIsRetriedNextTime)
{
    test::TempFolder temp;
    const auto file = temp.file ("library.db");
    createAtVersion (file, 1);

    // Both helpers open their own raw connection, so they see what is committed in the file, not
    // what Database reports.
    const auto withRaw = [&] (const char* sql)
    {
        sqlite3* raw = nullptr;
        sqlite3_open (file.getFullPathName().toRawUTF8(), &raw);
        sqlite3_exec (raw, sql, nullptr, nullptr, nullptr);
        sqlite3_close (raw);
    };
    const auto rawScalar = [&] (const char* sql)
    {
        sqlite3* raw = nullptr;
        sqlite3_stmt* q = nullptr;
        sqlite3_open (file.getFullPathName().toRawUTF8(), &raw);
        sqlite3_prepare_v2 (raw, sql, -1, &q, nullptr);
        const auto value = sqlite3_step (q) == SQLITE_ROW ? sqlite3_column_int64 (q, 0) : -1;
        sqlite3_finalize (q);
        sqlite3_close (raw);
        return value;
    };

    // A stray table of the same name makes script 2's CREATE TABLE fail.
    withRaw ("CREATE TABLE excluded_songs (x); INSERT INTO waveforms VALUES (9, 1, x'00');"
             "INSERT INTO songs (id, path, title, added_at) VALUES (9, '/a', 'a', 1);");

    {
        test::LogCapture log;
        Database db (file);
        EXPECT_FALSE (db.isOpen());
        ASSERT_TRUE (db.problem().has_value());
        EXPECT_EQ (db.problem()->kind, DatabaseProblem::Kind::upgradeFailed);
        EXPECT_EQ (db.problem()->detail, "table excluded_songs already exists");

        const auto errors = log.linesAt ("error", "database");
        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].endsWith ("Couldn't upgrade the library database to schema version 2: "
                                         "table excluded_songs already exists")) << errors[0];
    }

    EXPECT_EQ (rawScalar ("PRAGMA user_version"), 1);
    EXPECT_EQ (rawScalar ("SELECT count(*) FROM waveforms"), 1); // rolled back with the script
    EXPECT_EQ (rawScalar ("SELECT count(*) FROM sqlite_master WHERE name = 'online_covers'"), 0);
    withRaw ("DROP TABLE excluded_songs");

    Database retried (file);
    EXPECT_TRUE (retried.isOpen());
    EXPECT_EQ (retried.userVersion(), Database::schemaVersion);
    EXPECT_EQ (scalar (retried, "SELECT count(*) FROM waveforms"), 0);
}

// A folder cannot be opened as a database. At info level the only line is the error. At debug
// level one more line is written, and only that line holds the path.
TEST (Database, WhyOpeningFailedIsLoggedOnceAndThePathOnlyAtDebugLevel)
{
    test::TempFolder temp;
    const auto folder = temp.file ("private name.db");
    folder.createDirectory();

    for (const auto level : { LogLevel::info, LogLevel::debug })
    {
        test::LogCapture log (level);
        Database db (folder);
        ASSERT_FALSE (db.isOpen());
        ASSERT_TRUE (db.openError().isNotEmpty());

        // Nothing done on the closed connection adds to the one line that says why.
        Statement (db, "SELECT 1").step();
        db.exec ("CREATE TABLE t (x)");

        const auto written = log.lines();
        const auto errors = log.linesAt ("error", "database");
        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].endsWith ("Couldn't open the library database: " + db.openError())) << errors[0];
        EXPECT_EQ (written.size(), level == LogLevel::debug ? 2 : 1);
        EXPECT_EQ (written.joinIntoString ("\n").contains (folder.getFullPathName()), level == LogLevel::debug);
    }
}

// A song in folder 1 and a song without a folder each get one row in each of six dependent tables.
// Deleting the lone song clears its six rows. Deleting the folder removes its song and that song's
// rows too, while both playlists stay, one made per dependents call.
TEST (Database, DeletingSongsAndFoldersCascades)
{
    test::TempFolder temp;
    Database db (temp.file ("library.db"));

    ASSERT_TRUE (db.exec ("INSERT INTO folders (id, path) VALUES (1, '/music')"));
    const auto inFolder = addSong (db, "/music/a.flac", 1);
    const auto alone = addSong (db, "/elsewhere/b.flac");

    const auto dependents = [&] (juce::int64 id)
    {
        const auto s = juce::String (id);
        ([&] {
            ASSERT_TRUE (db.exec ("INSERT INTO song_analysis VALUES (" + s + ", 120, 'C', 'major', 0.5, 1, 2);"
                                  "INSERT INTO waveforms VALUES (" + s + ", 1, x'00');"
                                  "INSERT INTO playlists (name, created_at) VALUES ('p', 1);"
                                  "INSERT INTO playlist_songs VALUES (last_insert_rowid(), " + s + ", 0);"
                                  "INSERT INTO play_history (song_id, played_at) VALUES (" + s + ", 1);"
                                  "INSERT INTO lyrics VALUES (" + s + ", 'file', 0, 'la', 1);"
                                  "INSERT INTO online_covers (song_id, status, checked_at) VALUES (" + s + ", 'found', 1);"));
        })();
    };
    dependents (inFolder);
    dependents (alone);

    const auto rowsFor = [&] (juce::int64 id)
    {
        const auto s = juce::String (id);
        juce::int64 total = 0;
        for (auto table : { "song_analysis", "waveforms", "playlist_songs", "play_history", "lyrics", "online_covers" })
            total += scalar (db, juce::String ("SELECT count(*) FROM ") + table + " WHERE song_id = " + s);
        return total;
    };
    EXPECT_EQ (rowsFor (inFolder), 6);
    EXPECT_EQ (rowsFor (alone), 6);

    ASSERT_TRUE (db.exec ("DELETE FROM songs WHERE id = " + juce::String (alone)));
    EXPECT_EQ (rowsFor (alone), 0);

    ASSERT_TRUE (db.exec ("DELETE FROM folders WHERE id = 1"));
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM songs"), 0);
    EXPECT_EQ (rowsFor (inFolder), 0);
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM playlists"), 2); // playlists themselves stay
}

// Each case runs a first insert, then a second one that differs from it only by case, or not at
// all. Paths of songs, folders and excluded songs are unique with case counting, while favourite
// artist names are unique regardless of case.
TEST (Database, PathsCompareExactlyAndArtistNamesWithoutCase)
{
    test::TempFolder temp;
    Database db (temp.file ("library.db"));

    struct Case
    {
        const char* first;
        const char* second;
        bool secondTaken;
    };
    const Case statements[] {
        { "INSERT INTO songs (path, title, added_at) VALUES ('/Music/Song.MP3', 't', 1)",
          "INSERT INTO songs (path, title, added_at) VALUES ('/music/song.mp3', 't', 1)", true },
        { "INSERT INTO songs (path, title, added_at) VALUES ('/Music/Same.mp3', 't', 1)",
          "INSERT INTO songs (path, title, added_at) VALUES ('/Music/Same.mp3', 't', 1)", false },
        { "INSERT INTO folders (path) VALUES ('/Music')", "INSERT INTO folders (path) VALUES ('/MUSIC')", true },
        { "INSERT INTO excluded_songs VALUES ('/a/B.flac')", "INSERT INTO excluded_songs VALUES ('/A/b.FLAC')", true },
        { "INSERT INTO favourite_artists VALUES ('Björk Band')", "INSERT INTO favourite_artists VALUES ('björk band')", false },
    };

    for (const auto& c : statements)
    {
        EXPECT_TRUE (db.exec (juce::String::fromUTF8 (c.first))) << c.first;
        EXPECT_EQ (db.exec (juce::String::fromUTF8 (c.second)), c.secondTaken) << c.second;
    }

    // '/Music/Song.MP3' took id 1 and the lower-case path took id 2; a lookup with changed case
    // finds neither.
    EXPECT_EQ (scalar (db, "SELECT id FROM songs WHERE path = '/music/song.mp3'"), 2);
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM songs WHERE path = '/MUSIC/SONG.mp3'"), 0);
}

// first holds the write lock in an open transaction. second's BEGIN IMMEDIATE, on another thread,
// waits rather than failing, is still waiting after 300 ms, and goes ahead once first commits.
TEST (Database, SecondWriterWaitsAtBeginImmediateAndSucceeds)
{
    test::TempFolder temp;
    const auto file = temp.file ("library.db");
    Database first (file);
    Database second (file);

    Transaction hold (first);
    ASSERT_TRUE (hold.begin());
    ASSERT_TRUE (first.exec ("INSERT INTO settings VALUES ('a', '1')"));

    std::atomic<bool> secondBegan { false };
    std::atomic<bool> secondCommitted { false };
    std::thread writer ([&]
    {
        Transaction t (second);
        if (! t.begin())
            return;
        secondBegan = true;
        second.exec ("INSERT INTO settings VALUES ('b', '2')");
        secondCommitted = t.commit();
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_FALSE (secondBegan.load()); // still waiting for the write lock
    ASSERT_TRUE (hold.commit());
    writer.join();

    EXPECT_TRUE (secondCommitted.load());
    EXPECT_EQ (scalar (first, "SELECT count(*) FROM settings"), 2);
}

// Destroying a begun but uncommitted transaction rolls its insert back.
TEST (Database, UncommittedTransactionRollsBack)
{
    test::TempFolder temp;
    Database db (temp.file ("library.db"));
    {
        Transaction t (db);
        ASSERT_TRUE (t.begin());
        db.exec ("INSERT INTO settings VALUES ('gone', '1')");
    }
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM settings"), 0);

    // A transaction begun again afterwards works: nothing was left open.
    Transaction t (db);
    EXPECT_TRUE (t.begin());
    EXPECT_TRUE (t.commit());
}

// Neither a folder nor a text file opens. Every call then returns a neutral value: false, 0, empty
// text or blob, a null column, an empty statement, and a transaction that won't begin. Binding and
// reset are allowed and have no visible effect, and the text file keeps its content.
TEST (Database, UnopenableFileLeavesAQuietConnectionlessDatabase)
{
    test::TempFolder temp;
    temp.file ("folder.db").createDirectory();
    temp.file ("text.db").replaceWithText ("this is not an SQLite database, just some text that is long enough "
                                           "to fill a header page and then some more words to be sure.");

    for (auto name : { "folder.db", "text.db" })
    {
        Database db (temp.file (name));
        EXPECT_FALSE (db.isOpen()) << name;
        EXPECT_FALSE (db.exec ("CREATE TABLE t (x)"));
        EXPECT_EQ (db.lastInsertRowId(), 0);
        EXPECT_EQ (db.userVersion(), 0);

        Statement q (db, "SELECT 1");
        EXPECT_TRUE (q.isEmpty());
        EXPECT_FALSE (q.step());
        EXPECT_FALSE (q.run());
        q.bind (1, juce::int64 (3)).bind (2, "x").bindNull (3);
        q.reset();
        EXPECT_TRUE (q.columnIsNull (0));
        EXPECT_EQ (q.columnInt (0), 0);
        EXPECT_EQ (q.columnText (0), "");
        EXPECT_EQ (q.columnBlob (0).getSize(), 0u);

        Transaction t (db);
        EXPECT_FALSE (t.begin());
    }
    EXPECT_TRUE (temp.file ("text.db").loadFileAsString().startsWith ("this is not"));
}

TEST (Statement, BindsAndReadsEveryTypeAndIsReusable)
{
    test::TempFolder temp;
    Database db (temp.file ("library.db"));
    ASSERT_TRUE (db.exec ("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n)"));

    Statement insert (db, "INSERT INTO t VALUES (?, ?, ?, ?, ?)");
    const char bytes[] { 0, 1, 2, (char) 0xff };
    // Each round binds 2^40, a real, UTF-8 text, a blob holding a zero byte and a 0xff byte, and
    // NULL. reset() lets the same statement insert a second row.
    for (int i = 0; i < 2; ++i)
    {
        insert.bind (1, juce::int64 (1) << 40).bind (2, 2.5).bind (3, juce::String (juce::CharPointer_UTF8 ("Sigur R\xc3\xb3s"))).bind (4, bytes, sizeof (bytes)).bindNull (5);
        EXPECT_TRUE (insert.run());
        insert.reset();
    }

    Statement select (db, "SELECT i, r, s, b, n FROM t");
    int rows = 0;
    while (select.step())
    {
        ++rows;
        EXPECT_EQ (select.columnInt (0), juce::int64 (1) << 40);
        EXPECT_DOUBLE_EQ (select.columnDouble (1), 2.5);
        EXPECT_EQ (select.columnText (2), juce::String (juce::CharPointer_UTF8 ("Sigur R\xc3\xb3s")));
        EXPECT_EQ (select.columnBlob (3), juce::MemoryBlock (bytes, sizeof (bytes)));
        EXPECT_TRUE (select.columnIsNull (4));
        // A NULL column reads as empty text.
        EXPECT_EQ (select.columnText (4), "");
    }
    EXPECT_EQ (rows, 2);

    // Moving leaves the source empty. A statement on a missing table is empty too, and stepping it
    // gives false.
    Statement moved = std::move (select);
    EXPECT_TRUE (select.isEmpty());
    EXPECT_FALSE (moved.isEmpty());

    Statement broken (db, "SELECT * FROM no_such_table");
    EXPECT_TRUE (broken.isEmpty());
    EXPECT_FALSE (broken.step());
}
// Each failure writes exactly one database log line that names the SQLite message and the
// statement. UNIQUE violations are logged at debug level, and other failures at warning. The
// prepare and step cases both go through Statement::run, the rest through exec.
TEST (Statement, FailuresAreLoggedWithTheStatementAndBrokenConstraintsOnlyAtDebugLevel)
{
    test::TempFolder temp;
    Database db (temp.file ("library.db"));
    ASSERT_TRUE (db.exec ("INSERT INTO settings (key, value) VALUES ('taken', '1')"));

    enum class Via { prepare, step, exec };
    struct Case
    {
        Via via;
        const char* sql;
        const char* level;
        const char* logged;
    };

    const Case cases[] = {
        { Via::prepare, "SELECT anything FROM no_such_table",
          "warning", "Statement failed (no such table: no_such_table): SELECT anything FROM no_such_table" },
        { Via::exec, "DROP TABLE no_such_table",
          "warning", "Statement failed (no such table: no_such_table): DROP TABLE no_such_table" },
        { Via::step, "INSERT INTO settings (key, value) VALUES ('taken', '2')",
          "debug", "Statement failed (UNIQUE constraint failed: settings.key): INSERT INTO settings (key, value) VALUES ('taken', '2')" },
        { Via::exec, "INSERT INTO settings (key, value) VALUES ('taken', '3')",
          "debug", "Statement failed (UNIQUE constraint failed: settings.key): INSERT INTO settings (key, value) VALUES ('taken', '3')" },
        { Via::step, "SELECT abs(-9223372036854775807 - 1)",
          "warning", "Statement failed (integer overflow): SELECT abs(-9223372036854775807 - 1)" },
        // Long statements are named by their first words, on one line.
        { Via::prepare, "SELECT id,\n       title\nFROM   songs\nWHERE  no_such_column = 1 AND title = 'x' ORDER BY id",
          "warning", "Statement failed (no such column: no_such_column): SELECT id, title FROM songs WHERE no_such_column = 1 AND ..." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sql);
        // A fresh capture at debug level for each case makes the one-line count hold per case, and
        // lets debug lines be seen.
        test::LogCapture log (LogLevel::debug);

        if (c.via == Via::exec)
            EXPECT_FALSE (db.exec (c.sql));
        else
            EXPECT_FALSE (Statement (db, c.sql).run());

        const auto written = log.lines();
        ASSERT_EQ (written.size(), 1);
        EXPECT_EQ (log.linesAt (c.level, "database"), written);
        EXPECT_TRUE (written[0].endsWith (c.logged)) << written[0];
    }
}

// Normal endings log nothing, even at debug level. These are: stepping past the last row, a delete
// matching no row, a transaction never begun, one committed, one dropped by its destructor, and
// one whose BEGIN and COMMIT ran through exec while the Transaction itself was never begun.
TEST (Statement, RowsRunningOutAndTransactionsThatEndAsPlannedLogNothing)
{
    test::TempFolder temp;
    Database db (temp.file ("library.db"));
    test::LogCapture log (LogLevel::debug);

    Statement rows (db, "SELECT key FROM settings");
    while (rows.step()) {}
    EXPECT_TRUE (Statement (db, "DELETE FROM settings WHERE key = 'absent'").run());

    {
        Transaction neverBegun (db);
    }
    {
        Transaction committed (db);
        ASSERT_TRUE (committed.begin());
        ASSERT_TRUE (committed.commit());
    }
    {
        Transaction abandoned (db);
        ASSERT_TRUE (abandoned.begin());
        ASSERT_TRUE (db.exec ("INSERT INTO settings (key, value) VALUES ('dropped', '1')"));
    }
    {
        // Committed by hand, as the scanner does between batches.
        Transaction byHand (db);
        ASSERT_TRUE (db.exec ("BEGIN IMMEDIATE"));
        ASSERT_TRUE (db.exec ("COMMIT"));
    }

    // The abandoned transaction's row was rolled back.
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM settings WHERE key = 'dropped'"), 0);
    EXPECT_EQ (log.lines(), juce::StringArray());
}
} // namespace
} // namespace zelvo

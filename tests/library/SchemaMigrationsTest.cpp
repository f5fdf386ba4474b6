/*
 * Checks that opening a database written by schema version 3 upgrades it to
 * Database::schemaVersion without losing data, and that an upgrade that cannot finish leaves the
 * file as it was. The fixture writes the version 3 schema and a used library through plain sqlite3
 * calls, so no upgrade runs until a test constructs a Database on the same file. contentsOf takes
 * a sorted, typed text snapshot of every data table to compare before and after, and scalar reads
 * single values through the library's own Statement. The tests then probe the new schema: exact
 * path comparison, keys and cascades, the added song_loudness table and gain tag columns, and the
 * rollback when the data breaks a foreign key.
 */
#include "library/Database.h"
#include "library/SongAnalysisTable.h"
#include "library/SongLoudnessTable.h"
#include "library/Statement.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

namespace zelvo
{
namespace
{
// The schema as version 3 left it, written out here so that the test does not
// depend on the scripts it checks: paths compared without regard to case.
const char* const schemaVersion3 = R"SQL(
CREATE TABLE folders (id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE COLLATE NOCASE);
CREATE TABLE songs (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE COLLATE NOCASE,
    folder_id INTEGER REFERENCES folders(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    artist TEXT NOT NULL DEFAULT '', album_artist TEXT NOT NULL DEFAULT '', album TEXT NOT NULL DEFAULT '',
    genre TEXT NOT NULL DEFAULT '', composer TEXT NOT NULL DEFAULT '',
    year INTEGER NOT NULL DEFAULT 0, track_no INTEGER NOT NULL DEFAULT 0, disc_no INTEGER NOT NULL DEFAULT 0,
    duration REAL NOT NULL DEFAULT 0, sample_rate INTEGER NOT NULL DEFAULT 0, bitrate INTEGER NOT NULL DEFAULT 0,
    channels INTEGER NOT NULL DEFAULT 0, file_size INTEGER NOT NULL DEFAULT 0, file_mtime INTEGER NOT NULL DEFAULT 0,
    has_artwork INTEGER NOT NULL DEFAULT 0, added_at INTEGER NOT NULL, is_favourite INTEGER NOT NULL DEFAULT 0,
    play_count INTEGER NOT NULL DEFAULT 0, skip_count INTEGER NOT NULL DEFAULT 0, last_played INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_songs_folder ON songs(folder_id);
CREATE TABLE song_analysis (
    song_id INTEGER PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE,
    bpm REAL, key_root TEXT, key_scale TEXT, key_confidence REAL,
    analysed_mtime INTEGER NOT NULL, version INTEGER NOT NULL
);
CREATE TABLE waveforms (
    song_id INTEGER PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE,
    file_mtime INTEGER NOT NULL, peaks BLOB NOT NULL
);
CREATE TABLE playlists (id INTEGER PRIMARY KEY, name TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE playlist_songs (
    playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
    song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
    position INTEGER NOT NULL
);
CREATE INDEX idx_playlist_songs ON playlist_songs(playlist_id, position);
CREATE TABLE favourite_artists (name TEXT PRIMARY KEY COLLATE NOCASE);
CREATE TABLE play_history (
    id INTEGER PRIMARY KEY,
    song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
    played_at INTEGER NOT NULL
);
CREATE INDEX idx_play_history_song ON play_history(song_id);
CREATE TABLE lyrics (
    song_id INTEGER PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE,
    source TEXT NOT NULL, synced INTEGER NOT NULL, text TEXT NOT NULL, fetched_at INTEGER NOT NULL
);
CREATE TABLE scrobble_queue (
    id INTEGER PRIMARY KEY, artist TEXT NOT NULL, track TEXT NOT NULL, album TEXT NOT NULL,
    album_artist TEXT NOT NULL, duration INTEGER NOT NULL, timestamp INTEGER NOT NULL
);
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE excluded_songs (path TEXT PRIMARY KEY COLLATE NOCASE);
CREATE TABLE online_covers (
    song_id INTEGER PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE,
    status TEXT NOT NULL, source TEXT, url TEXT, checked_at INTEGER NOT NULL
);
PRAGMA user_version = 3;
)SQL";

// A library someone has used: ids with gaps, a song in each folder and one
// added on its own, and something of every kind hanging off the songs.
const char* const usedLibrary = R"SQL(
INSERT INTO folders VALUES (3, '/home/u/Music'), (8, '/media/Disk/Albums');
INSERT INTO songs VALUES
    (5, '/home/u/Music/Band/Song.flac', 3, 'Song', 'Band', 'Band', 'First', 'Rock', 'Writer', 1999, 1, 1,
        241.5, 44100, 900, 2, 12345678, 1700000000123, 1, 1600000000000, 1, 17, 2, 1700000001000),
    (9, '/media/Disk/Albums/Other/02 Track.mp3', 8, 'Track', 'Other', '', 'Second', '', '', 2010, 2, 0,
        180.0, 48000, 320, 2, 7654321, 1700000000456, 2, 1600000000001, 0, 3, 0, 1700000002000),
    (14, '/tmp/Opened On Its Own.ogg', NULL, 'Alone', '', '', '', '', '', 0, 0, 0,
        60.25, 22050, 96, 1, 1000, 1700000000789, 0, 1600000000002, 1, 0, 5, 0);
INSERT INTO song_analysis VALUES (5, 128.5, 'A', 'minor', 0.75, 1700000000123, 2), (9, NULL, NULL, NULL, NULL, 1, 2);
INSERT INTO waveforms VALUES (5, 1700000000123, x'00ff7f80'), (14, 1700000000789, x'01');
INSERT INTO playlists VALUES (2, 'Road Trip', 1650000000000), (6, 'Empty', 1650000000001);
INSERT INTO playlist_songs VALUES (2, 9, 0), (2, 5, 1), (2, 9, 2), (2, 14, 3);
INSERT INTO favourite_artists VALUES ('Band'), ('The Other One');
INSERT INTO play_history VALUES (40, 5, 1690000000000), (41, 5, 1690000100000), (47, 14, 1690000200000);
INSERT INTO lyrics VALUES (5, 'lrclib', 1, '[00:01.00]La la', 1680000000000), (9, 'file', 0, 'Words', 1680000000001);
INSERT INTO scrobble_queue VALUES (77, 'Band', 'Song', 'First', 'Band', 241, 1690000000);
INSERT INTO settings VALUES ('ui.theme', 'light'), ('lastfm.user', 'someone');
INSERT INTO excluded_songs VALUES ('/home/u/Music/Band/Demo.flac'), ('/media/Disk/Albums/Skip.MP3');
INSERT INTO online_covers VALUES (9, 'found', 'deezer', 'https://example.invalid/c.jpg', 1660000000000),
                                 (14, 'none', NULL, NULL, 1660000000001);
)SQL";

// Runs SQL on its own connection, outside Database, so nothing is upgraded; sqlite3_open creates
// the file if it is absent, which SetUp relies on. The message is copied before sqlite3_free
// releases it and the connection is closed before the last assertion. As this is a void helper, a
// failed ASSERT returns from here only and the calling test goes on.
void runRaw (const juce::File& file, const char* sql)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ (sqlite3_open (file.getFullPathName().toRawUTF8(), &raw), SQLITE_OK);
    char* error = nullptr;
    const auto rc = sqlite3_exec (raw, sql, nullptr, nullptr, &error);
    const juce::String message (error != nullptr ? error : "");
    sqlite3_free (error);
    sqlite3_close (raw);
    ASSERT_EQ (rc, SQLITE_OK) << message;
}

// The tables of version 3 that hold data; song_loudness only comes with the upgrade, so it takes
// no part in the comparison.
const char* const dataTables[] { "folders", "songs", "song_analysis", "waveforms", "playlists", "playlist_songs",
                                 "favourite_artists", "play_history", "lyrics", "scrobble_queue", "settings",
                                 "excluded_songs", "online_covers" };

// Every row of every table as text, each value with its type, in an order
// that does not depend on where the rows are stored. The columns that later
// steps add to songs (audio key, gain tags) are left out here and checked on
// their own.
std::map<juce::String, juce::StringArray> contentsOf (const juce::File& file)
{
    std::map<juce::String, juce::StringArray> contents;
    sqlite3* raw = nullptr;
    // Opened read-only, so taking a snapshot never writes to the file under test.
    sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &raw, SQLITE_OPEN_READONLY, nullptr);
    for (const auto* table : dataTables)
    {
        sqlite3_stmt* rows = nullptr;
        // SELECT * picks up any columns the upgrade adds, which is why the loop below leaves some
        // out.
        sqlite3_prepare_v2 (raw, (juce::String ("SELECT * FROM ") + table).toRawUTF8(), -1, &rows, nullptr);
        auto& lines = contents[table];
        while (sqlite3_step (rows) == SQLITE_ROW)
        {
            juce::StringArray values;
            for (int c = 0; c < sqlite3_column_count (rows); ++c)
            {
                const juce::String column (sqlite3_column_name (rows, c));
                // audio_key and the tag_ columns exist only after the upgrade; skipping them lets
                // the before and after snapshots compare equal.
                if (column == "audio_key" || column.startsWith ("tag_"))
                    continue;
                // Each value is recorded as name:type:text, for example "id:1:5" for song 5's
                // integer id, so a value whose storage type changed shows as a difference even
                // when its text is the same.
                const auto type = sqlite3_column_type (rows, c);
                const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (rows, c));
                values.add (juce::String (sqlite3_column_name (rows, c)) + ":" + juce::String (type) + ":"
                            + juce::String::fromUTF8 (text != nullptr ? text : ""));
            }
            lines.add (values.joinIntoString ("|"));
        }
        sqlite3_finalize (rows);
        // Rows are sorted as text, case-sensitively, so a rebuild that stores rows in another
        // order does not count as a change.
        lines.sort (false);
    }
    sqlite3_close (raw);
    return contents;
}

// Gives -1 when the query returns no row, kept apart from a count of 0.
juce::int64 scalar (Database& db, const juce::String& sql)
{
    Statement q (db, sql);
    return q.step() ? q.columnInt (0) : -1;
}

// Each test gets a new temp folder holding a version 3 file with the used library in it.
class SchemaMigrations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runRaw (file, schemaVersion3);
        runRaw (file, usedLibrary);
    }

    test::TempFolder temp;
    // Declared after temp, and members are initialised in declaration order, so temp exists when
    // file is made from it.
    const juce::File file = temp.file ("library.db");
};

TEST_F (SchemaMigrations, VersionThreeKeepsEveryRowAndEveryIdAndComparesPathsExactly)
{
    // Taken before any Database has opened the file, so this is the untouched version 3 data.
    const auto before = contentsOf (file);
    ASSERT_EQ (before.at ("songs").size(), 3);

    Database db (file);
    ASSERT_TRUE (db.isOpen()) << db.openError();
    EXPECT_EQ (db.userVersion(), Database::schemaVersion);
    // Foreign keys are on for the library's connection, and the check finds no row that breaks
    // one.
    EXPECT_EQ (scalar (db, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM pragma_foreign_key_check"), 0);

    // Every value of every row, ids, statistics, favourites and blobs
    // included, is as it was.
    const auto after = contentsOf (file);
    for (const auto* table : dataTables)
        EXPECT_EQ (after.at (table), before.at (table)) << table;

    // The songs wait for the scanner to look at their files again before
    // they can be recognised after a move.
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM songs WHERE audio_key = ''"), 3);
    // A song inserted after the upgrade also gets '' as its audio_key; it is deleted again so the
    // checks below see only the three original songs.
    EXPECT_TRUE (db.exec ("INSERT INTO songs (path, title, added_at) VALUES ('/new.flac', 'x', 1)"));
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM songs WHERE path = '/new.flac' AND audio_key = ''"), 1);
    ASSERT_TRUE (db.exec ("DELETE FROM songs WHERE path = '/new.flac'"));

    // Nothing is left of the rebuilding, and the indexes are back.
    Statement objects (db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
    juce::StringArray names;
    while (objects.step())
        names.add (objects.columnText (0));
    EXPECT_EQ (names, juce::StringArray ({ "excluded_songs", "favourite_artists", "folders", "idx_play_history_song",
                                           "idx_playlist_songs", "idx_songs_folder", "lyrics", "online_covers",
                                           "play_history", "playlist_songs", "playlists", "scrobble_queue",
                                           "settings", "song_analysis", "song_loudness", "songs", "waveforms" }));
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM pragma_index_list('songs') WHERE name = 'idx_songs_folder'"), 1);

    // Paths now differ by case alone; artist names still do not.
    struct Case
    {
        const char* insert;
        // The expected result of running insert: true where it must succeed.
        bool taken;
    };
    // Paths that differ from a stored one by case alone are now accepted in songs, folders and
    // excluded_songs; exact repeats are still refused, and favourite_artists still compares
    // without case, so 'the other one' collides with 'The Other One'.
    const Case cases[] {
        { "INSERT INTO songs (path, title, added_at) VALUES ('/home/u/Music/Band/song.flac', 'x', 1)", true },
        { "INSERT INTO folders (path) VALUES ('/home/u/music')", true },
        { "INSERT INTO excluded_songs VALUES ('/home/u/Music/Band/DEMO.flac')", true },
        { "INSERT INTO songs (path, title, added_at) VALUES ('/home/u/Music/Band/Song.flac', 'x', 1)", false },
        { "INSERT INTO excluded_songs VALUES ('/media/Disk/Albums/Skip.MP3')", false },
        { "INSERT INTO favourite_artists VALUES ('the other one')", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (db.exec (c.insert), c.taken) << c.insert;
    // The original song keeps id 5 through the rebuild.
    EXPECT_EQ (scalar (db, "SELECT id FROM songs WHERE path = '/home/u/Music/Band/Song.flac'"), 5);
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM songs WHERE path = '/HOME/U/MUSIC/BAND/SONG.FLAC'"), 0);

    // The keys still hold and still cascade: a song's rows leave with it,
    // a folder's songs with the folder.
    EXPECT_FALSE (db.exec ("INSERT INTO lyrics VALUES (999, 'file', 0, 'orphan', 1)"));
    // Song 5 has rows in each of the five tables below, and all of them go with it.
    ASSERT_TRUE (db.exec ("DELETE FROM songs WHERE id = 5"));
    for (const auto* table : { "song_analysis", "waveforms", "playlist_songs", "play_history", "lyrics" })
        EXPECT_EQ (scalar (db, juce::String ("SELECT count(*) FROM ") + table + " WHERE song_id = 5"), 0) << table;
    // Deleting folder 8 takes song 9, and with it song 9's online cover, leaving song 14's. Of
    // playlist 2's four entries, 9, 5, 9 and 14, the deletions of 5 and 9 leave only 14's.
    ASSERT_TRUE (db.exec ("DELETE FROM folders WHERE id = 8"));
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM songs WHERE id = 9"), 0);
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM online_covers"), 1);
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM playlist_songs"), 1);
}

// After the upgrade no loudness is stored and all four gain tag columns are NULL for all three
// songs.
TEST_F (SchemaMigrations, SongsAnalysedBeforeLoudnessWasMeasuredAreDueForItAlone)
{
    Database db (file);
    ASSERT_TRUE (db.isOpen()) << db.openError();
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM song_loudness"), 0);
    // What the files' gain tags say is not known until they are scanned again.
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM songs WHERE tag_track_gain IS NULL AND tag_track_peak IS NULL "
                           "AND tag_album_gain IS NULL AND tag_album_peak IS NULL"), 3);

    // Song 5's tempo and key are current, so the analysis walk passes it
    // over, but the loudness walk takes every song, 5 included.
    SongAnalysisTable analysis (db);
    // Song 5's analysis row matches its file_mtime and version 2, so its tempo and key need no new
    // analysis.
    EXPECT_TRUE (analysis.isCurrent (5, 1700000000123, 2));
    SongLoudnessTable loudness (db);
    std::vector<juce::int64> due;
    // nextDue takes the last song id seen and gives the next song due by ascending id, or nothing
    // at the end; starting from 0 walks them all.
    for (auto next = loudness.nextDue (0); next; next = loudness.nextDue (next->songId))
        due.push_back (next->songId);
    EXPECT_EQ (due, (std::vector<juce::int64> { 5, 9, 14 }));

    // Measured figures are current until the file changes; a song that gave
    // nothing is measured all the same.
    const juce::MemoryBlock blocks ("\x01\x02\x03\x04\x05\x06", 6);
    // Stored against song 5's own file_mtime, so these figures count as current.
    ASSERT_TRUE (loudness.store (5, { -14.25, 6.5, -0.75, blocks }, 1700000000123));
    // Empty figures stored with song 9's own file_mtime still mark it as measured.
    ASSERT_TRUE (loudness.store (9, {}, 1700000000456));
    // Stored with mtime 1 while the file's is 1700000000789, so song 14 stays due and is the first
    // song nextDue gives.
    ASSERT_TRUE (loudness.store (14, { -20.0, 1.0, -3.0, {} }, 1));
    EXPECT_EQ (loudness.nextDue (0)->songId, 14);

    // One entry per requested id, in request order: present with every figure for 5, present
    // without figures for 9, and absent for 14, whose stored mtime does not match its file.
    const auto figures = loudness.current ({ 5, 9, 14 });
    ASSERT_EQ (figures.size(), 3u);
    ASSERT_TRUE (figures[0].has_value());
    EXPECT_EQ (figures[0]->integrated, -14.25);
    EXPECT_EQ (figures[0]->range, 6.5);
    EXPECT_EQ (figures[0]->truePeak, -0.75);
    EXPECT_EQ (figures[0]->gatingBlocks, blocks);
    ASSERT_TRUE (figures[1].has_value());
    EXPECT_FALSE (figures[1]->integrated.has_value());
    EXPECT_FALSE (figures[2].has_value()) << "measured from an older file";

    // The figures leave with their song.
    ASSERT_TRUE (db.exec ("DELETE FROM songs WHERE id = 5"));
    // The loudness row of song 5 goes when the song does.
    EXPECT_EQ (scalar (db, "SELECT count(*) FROM song_loudness WHERE song_id = 5"), 0);
}

TEST_F (SchemaMigrations, AStepThatWouldLeaveABrokenKeyIsNotKept)
{
    // Written past the keys, as only another program could.
    runRaw (file, "INSERT INTO lyrics VALUES (999, 'file', 0, 'orphan', 1)");
    // The snapshot includes the orphaned row, so the comparison after the refused upgrade covers
    // it too.
    const auto before = contentsOf (file);

    {
        // The braces end the Database and the log capture before the file is opened raw below.
        test::LogCapture log;
        Database db (file);
        // The upgrade is refused, so the Database stays closed and reports why through problem().
        EXPECT_FALSE (db.isOpen());
        ASSERT_TRUE (db.problem().has_value());
        EXPECT_EQ (db.problem()->kind, DatabaseProblem::Kind::upgradeFailed);
        EXPECT_EQ (db.problem()->detail, "a row of lyrics refers to a row of songs that is not there");

        // Exactly one error line in the database category, naming the target version 4 and the
        // broken key.
        const auto errors = log.linesAt ("error", "database");
        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].endsWith ("Couldn't upgrade the library database to schema version 4: "
                                         "a row of lyrics refers to a row of songs that is not there")) << errors[0];
    }

    // Rolled back whole: the old schema, every row, the old version.
    EXPECT_EQ (contentsOf (file), before);
    // Read through plain sqlite3 so no upgrade is tried again: user_version must still be 3 and
    // the songs table's SQL must still contain NOCASE, which makes the LIKE give 1.
    sqlite3* raw = nullptr;
    sqlite3_stmt* q = nullptr;
    sqlite3_open (file.getFullPathName().toRawUTF8(), &raw);
    sqlite3_prepare_v2 (raw, "SELECT (SELECT user_version FROM pragma_user_version), "
                             "(SELECT sql FROM sqlite_master WHERE name = 'songs') LIKE '%NOCASE%'", -1, &q, nullptr);
    ASSERT_EQ (sqlite3_step (q), SQLITE_ROW);
    EXPECT_EQ (sqlite3_column_int (q, 0), 3);
    EXPECT_EQ (sqlite3_column_int (q, 1), 1);
    sqlite3_finalize (q);
    sqlite3_close (raw);
}
} // namespace
} // namespace zelvo

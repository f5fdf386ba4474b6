/*
 * Reads and writes rows of the songs table through Statement, turning each result row into a Song
 * with songFromRow and binding a file's facts and tags in one fixed column order shared by the
 * upsert, the move and the own-file insert. Every read starts from loadQuery, whose column
 * positions songFromRow reads by number, so the two must change together. Writes that run often
 * keep their prepared statement in a member and reuse it through prepared; the others prepare a
 * fresh statement on each call. Writes of more than one row run between a Transaction's begin and
 * commit.
 */
#include "library/SongsTable.h"

#include "library/Database.h"
#include "library/Transaction.h"

#include <algorithm>

namespace zelvo
{
namespace
{
// Joins each song with its analysis row and with an online cover whose status is found or chosen;
// the LEFT JOINs keep songs that have neither, so bpm and key come back NULL and column 26 comes
// back 0. Callers append their own WHERE clause to this text.
const char* const loadQuery =
    "SELECT s.id, s.path, s.title, s.artist, s.album_artist, s.album, s.genre, s.composer, s.year, "
    "s.track_no, s.disc_no, s.duration, s.sample_rate, s.bitrate, s.channels, s.file_size, s.file_mtime, "
    "s.added_at, s.last_played, s.has_artwork, s.is_favourite, s.play_count, s.skip_count, a.bpm, "
    "a.key_root, a.key_scale, oc.song_id IS NOT NULL, s.tag_track_gain, s.tag_track_peak, s.tag_album_gain, "
    "s.tag_album_peak"
    " FROM songs s LEFT JOIN song_analysis a ON a.song_id = s.id"
    " LEFT JOIN online_covers oc ON oc.song_id = s.id AND oc.status IN ('found', 'chosen')";

// The file's columns, in the order the writes bind them; a new row also
// binds its added time after them.
const char* const fileColumns = "path, title, artist, album_artist, album, genre, composer, year, track_no, disc_no, "
                                "duration, sample_rate, bitrate, channels, file_size, file_mtime, has_artwork, audio_key, "
                                "tag_track_gain, tag_track_peak, tag_album_gain, tag_album_peak";
// Must equal the number of names in fileColumns and the number of binds in bindFile, which asserts
// the second.
constexpr int fileColumnCount = 22;

// On a path already stored this rewrites the folder and the file columns but not added_at,
// is_favourite or the play and skip counts, so those survive a rescan; RETURNING id gives the
// row's id for a new and for a rewritten row alike.
const char* const upsertTail =
    " ON CONFLICT(path) DO UPDATE SET folder_id = excluded.folder_id, title = excluded.title, "
    "artist = excluded.artist, album_artist = excluded.album_artist, album = excluded.album, "
    "genre = excluded.genre, composer = excluded.composer, year = excluded.year, track_no = excluded.track_no, "
    "disc_no = excluded.disc_no, duration = excluded.duration, sample_rate = excluded.sample_rate, "
    "bitrate = excluded.bitrate, channels = excluded.channels, file_size = excluded.file_size, "
    "file_mtime = excluded.file_mtime, has_artwork = excluded.has_artwork, audio_key = excluded.audio_key, "
    "tag_track_gain = excluded.tag_track_gain, tag_track_peak = excluded.tag_track_peak, "
    "tag_album_gain = excluded.tag_album_gain, tag_album_peak = excluded.tag_album_peak RETURNING id";

// Far below SQLite's limit on bound values, and small enough to keep each query quick.
constexpr size_t idsPerQuery = 500;

// Reads columns by their position in loadQuery; an integer column that is NULL reads as 0 and a
// NULL text column as an empty string.
Song songFromRow (const Statement& row)
{
    Song s;
    s.id = row.columnInt (0);
    s.path = row.columnText (1);
    s.title = row.columnText (2);
    s.artist = row.columnText (3);
    s.albumArtist = row.columnText (4);
    s.album = row.columnText (5);
    s.genre = row.columnText (6);
    s.composer = row.columnText (7);
    s.year = (int) row.columnInt (8);
    s.trackNo = (int) row.columnInt (9);
    s.discNo = (int) row.columnInt (10);
    s.duration = row.columnDouble (11);
    s.sampleRate = (int) row.columnInt (12);
    s.bitrate = (int) row.columnInt (13);
    s.channels = (int) row.columnInt (14);
    s.fileSize = row.columnInt (15);
    s.fileMtime = row.columnInt (16);
    s.addedAt = row.columnInt (17);
    s.lastPlayed = row.columnInt (18);
    // Read before hasArtwork because a found or chosen online cover also counts as artwork, even
    // when the row itself stores none.
    s.hasOnlineCover = row.columnInt (26) != 0;
    s.hasArtwork = row.columnInt (19) != 0 || s.hasOnlineCover;
    s.isFavourite = row.columnInt (20) != 0;
    s.playCount = (int) row.columnInt (21);
    s.skipCount = (int) row.columnInt (22);
    s.bpm = row.columnDouble (23); // NULL reads as 0
    s.keyRoot = row.columnText (24);
    s.keyScale = row.columnText (25);
    // Unlike bpm, the gain values stay empty when their column is NULL, so a missing gain can be
    // told apart from a gain of 0.
    s.gain = { row.columnOptionalDouble (27), row.columnOptionalDouble (28), row.columnOptionalDouble (29), row.columnOptionalDouble (30) };
    return s;
}

/** Binds the file's columns from `first` on, in the order of fileColumns. */
void bindFile (Statement& statement, int first, const SongsTable::FileFacts& file, const TagFields& tags)
{
    // Positions run from first to first + 21; with first = 2, path binds at 2 and tag_album_peak
    // at 23.
    int i = first;
    statement.bind (i++, file.path)
             .bind (i++, tags.title).bind (i++, tags.artist).bind (i++, tags.albumArtist).bind (i++, tags.album)
             .bind (i++, tags.genre).bind (i++, tags.composer).bind (i++, tags.year).bind (i++, tags.trackNo)
             .bind (i++, tags.discNo).bind (i++, tags.duration).bind (i++, tags.sampleRate).bind (i++, tags.bitrate)
             .bind (i++, tags.channels).bind (i++, file.fileSize).bind (i++, file.fileMtime)
             .bind (i++, (int) file.artwork).bind (i++, file.audioKey);
    // The four gain values bind last, in the same order as the last four names in fileColumns.
    for (const auto value : { tags.gain.trackGain, tags.gain.trackPeak, tags.gain.albumGain, tags.gain.albumPeak })
        statement.bind (i++, value);
    // Catches, in debug builds, a bind added or dropped here without fileColumnCount changing with
    // it.
    jassert (i == first + fileColumnCount);
}

/** The file's columns and its added time (now), from `first` on. */
void bindNewFile (Statement& statement, int first, const SongsTable::FileFacts& file, const TagFields& tags)
{
    bindFile (statement, first, file, tags);
    // added_at takes the position right after the file columns; with first = 1 that is 23.
    statement.bind (first + fileColumnCount, juce::Time::currentTimeMillis());
}

// A comma-separated list of count question marks: 3 gives ?,?,? and 0 gives an empty string.
juce::String placeholders (int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text << (i == 0 ? "?" : ",?");
    return text;
}

/** Runs a statement that returns the id it wrote; 0 when it wrote nothing. */
juce::int64 returnedId (Statement& statement)
{
    // Takes the id from the first row the RETURNING clause gives; a write that did nothing, such
    // as a skipped ON CONFLICT DO NOTHING or an UPDATE matching no row, yields no row and so 0, as
    // does a failed step.
    const auto id = statement.step() ? statement.columnInt (0) : 0;
    // Steps to the end, so that the write is complete before the statement is reset.
    while (statement.step()) {}
    // Reset also clears the bindings, so the next use of a kept statement starts from none.
    statement.reset();
    return id;
}
} // namespace

SongsTable::SongsTable (Database& database) : db (database)
{
}

// Prepares the SQL only while the member holds no statement; after that each call just resets it,
// which also clears its bindings, so the sql argument goes unused once a statement is held.
Statement& SongsTable::prepared (Statement& statement, const char* sql)
{
    if (statement.isEmpty())
        statement = Statement (db, sql);
    else
        statement.reset();
    return statement;
}

//==============================================================================
std::vector<Song> SongsTable::loadAll()
{
    std::vector<Song> songs;
    {
        // The count only sizes the reservation; if it fails the rows still load, and the max with
        // 0 keeps the cast to size_t from wrapping.
        Statement count (db, "SELECT COUNT(*) FROM songs");
        if (count.step())
            songs.reserve ((size_t) std::max<juce::int64> (0, count.columnInt (0)));
    }

    Statement rows (db, loadQuery);
    while (rows.step())
        songs.push_back (songFromRow (rows));
    return songs;
}

std::optional<Song> SongsTable::load (juce::int64 id)
{
    // The WHERE clause follows the joins of loadQuery, so it filters on the songs table's own id.
    Statement row (db, juce::String (loadQuery) + " WHERE s.id = ?");
    row.bind (1, id);
    if (! row.step())
        return std::nullopt;
    return songFromRow (row);
}

std::vector<Song> SongsTable::load (const std::vector<juce::int64>& ids)
{
    std::vector<Song> songs;
    songs.reserve (ids.size());

    // Splits the ids into batches of idsPerQuery, each a fresh statement with exactly as many
    // placeholders as ids; 1,200 ids run as queries of 500, 500 and 200. An id with no row simply
    // yields nothing.
    for (size_t start = 0; start < ids.size(); start += idsPerQuery)
    {
        const auto count = std::min (idsPerQuery, ids.size() - start);
        Statement rows (db, juce::String (loadQuery) + " WHERE s.id IN (" + placeholders ((int) count) + ")");
        for (size_t i = 0; i < count; ++i)
            rows.bind ((int) i + 1, ids[start + i]);
        while (rows.step())
            songs.push_back (songFromRow (rows));
    }
    return songs;
}

juce::int64 SongsTable::idOfPath (const juce::String& path)
{
    Statement query (db, "SELECT id FROM songs WHERE path = ?");
    query.bind (1, path);
    // 0 both when no row has this path and when the query fails.
    return query.step() ? query.columnInt (0) : 0;
}

void SongsTable::forEachStoredFile (const std::function<void (const StoredFile&)>& visit)
{
    // folder_id IS NULL reads as 1 for a row with no folder; addOnItsOwn writes no folder_id,
    // while storeScanned and moveScanned always bind one.
    Statement query (db, "SELECT id, path, file_mtime, file_size, folder_id IS NULL, has_artwork, audio_key FROM songs");
    while (query.step())
    {
        StoredFile file;
        file.id = query.columnInt (0);
        file.path = query.columnText (1);
        file.fileMtime = query.columnInt (2);
        file.fileSize = query.columnInt (3);
        file.addedOnItsOwn = query.columnInt (4) != 0;
        // Clamped to 0..2 so any stored value maps to one of the three sources.
        file.artwork = (ArtworkSource) juce::jlimit<juce::int64> (0, 2, query.columnInt (5));
        file.audioKey = query.columnText (6);
        // The visitor runs while the query is still open, once per row in the order SQLite returns
        // them.
        visit (file);
    }
}

//==============================================================================
juce::int64 SongsTable::storeScanned (const FileFacts& file, juce::int64 folderId, const TagFields& tags)
{
    // Built once and kept for the process. Positions: folder_id at 1, the file columns at 2 to 23,
    // added_at at 24, so fileColumnCount + 2 = 24 placeholders; upsertTail does not copy added_at,
    // so an existing row keeps its first added time.
    static const auto sql = juce::String ("INSERT INTO songs (folder_id, ") + fileColumns + ", added_at) VALUES ("
                            + placeholders (fileColumnCount + 2) + ")" + upsertTail;
    auto& upsert = prepared (upsertStatement, sql.toRawUTF8());
    upsert.bind (1, folderId);
    bindNewFile (upsert, 2, file, tags);
    return returnedId (upsert);
}

bool SongsTable::moveScanned (juce::int64 id, const FileFacts& file, juce::int64 folderId, const TagFields& tags)
{
    // Positions: folder_id at 1, the file columns at 2 to 23, then the id at 24 (fileColumnCount +
    // 2); the SET list itself has fileColumnCount + 1 = 23 placeholders.
    static const auto sql = juce::String ("UPDATE songs SET (folder_id, ") + fileColumns + ") = ("
                            + placeholders (fileColumnCount + 1) + ") WHERE id = ? RETURNING id";
    auto& update = prepared (moveStatement, sql.toRawUTF8());
    update.bind (1, folderId);
    bindFile (update, 2, file, tags);
    update.bind (fileColumnCount + 2, id);
    // When no row has this id, RETURNING yields nothing, returnedId answers 0 and this is false.
    return returnedId (update) == id;
}

bool SongsTable::setAudioKey (juce::int64 id, const juce::String& key)
{
    auto& update = prepared (audioKeyStatement, "UPDATE songs SET audio_key = ? WHERE id = ?");
    // run is true on SQLITE_DONE even when no row has this id, so true means the statement ran,
    // not that a row changed; the same holds for the other updates here.
    const bool written = update.bind (1, key).bind (2, id).run();
    // Reset straight away so the kept statement is not left part-way through between calls.
    update.reset();
    return written;
}

juce::int64 SongsTable::addOnItsOwn (const FileFacts& file, const TagFields& tags)
{
    // The scanner may be writing the same file at this moment: whichever row
    // came first is the song.
    Statement insert (db, juce::String ("INSERT INTO songs (") + fileColumns + ", added_at) VALUES ("
                              + placeholders (fileColumnCount + 1) + ") ON CONFLICT(path) DO NOTHING RETURNING id");
    // Binds from 1 because this insert has no folder_id; the added time lands at 23.
    bindNewFile (insert, 1, file, tags);
    if (const auto id = returnedId (insert); id != 0)
        return id;
    // Reached when the path was already stored and DO NOTHING returned no row, or when the insert
    // failed; idOfPath then gives the existing id, or 0 if the path is absent.
    return idOfPath (file.path);
}

bool SongsTable::updateTags (juce::int64 id, const TagFields& tags, bool embedsPicture, juce::int64 fileMtime)
{
    // The CASE sets has_artwork to 1 when the file now embeds a picture, keeps 2 (a folder image)
    // otherwise, and clears anything else to 0; with embedsPicture false and has_artwork 1 the
    // result is 0.
    Statement update (db, "UPDATE songs SET title = ?, artist = ?, album_artist = ?, album = ?, genre = ?, composer = ?, "
                          "year = ?, track_no = ?, disc_no = ?, "
                          "has_artwork = CASE WHEN ? THEN 1 WHEN has_artwork = 2 THEN 2 ELSE 0 END, "
                          "file_mtime = ? WHERE id = ?");
    return update.bind (1, tags.title).bind (2, tags.artist).bind (3, tags.albumArtist).bind (4, tags.album)
                 .bind (5, tags.genre).bind (6, tags.composer).bind (7, tags.year).bind (8, tags.trackNo)
                 .bind (9, tags.discNo).bind (10, embedsPicture ? 1 : 0).bind (11, fileMtime).bind (12, id).run();
}

bool SongsTable::setArtworkSource (juce::int64 id, ArtworkSource source)
{
    // The enum's number is what the column stores, and forEachStoredFile reads it back within 0 to
    // 2.
    auto& update = prepared (artworkStatement, "UPDATE songs SET has_artwork = ? WHERE id = ?");
    const bool written = update.bind (1, (int) source).bind (2, id).run();
    update.reset();
    return written;
}

bool SongsTable::setEmbeddedArtwork (juce::int64 id, juce::int64 fileMtime)
{
    return Statement (db, "UPDATE songs SET has_artwork = 1, file_mtime = ? WHERE id = ?").bind (1, fileMtime).bind (2, id).run();
}

bool SongsTable::correctDuration (juce::int64 id, double decodedSeconds)
{
    // The half-second test sits in the WHERE clause, so a small difference leaves the row alone:
    // stored 200.0 with decoded 200.4 changes nothing, while decoded 201.0 writes 201.0. A NULL
    // duration never matches, since abs of NULL is NULL.
    return Statement (db, "UPDATE songs SET duration = ? WHERE id = ? AND abs(duration - ?) > 0.5")
        .bind (1, decodedSeconds).bind (2, id).bind (3, decodedSeconds).run();
}

//==============================================================================
bool SongsTable::setFavourite (juce::int64 id, bool on)
{
    return Statement (db, "UPDATE songs SET is_favourite = ? WHERE id = ?").bind (1, on ? 1 : 0).bind (2, id).run();
}

bool SongsTable::recordPlay (juce::int64 id, juce::int64 nowMs)
{
    // The count and the history entry are one play: both are stored or neither.
    Transaction transaction (db);
    // The && chain stops at the first step that fails and returns false without reaching commit.
    return transaction.begin()
        && Statement (db, "UPDATE songs SET play_count = play_count + 1, last_played = ? WHERE id = ?").bind (1, nowMs).bind (2, id).run()
        && Statement (db, "INSERT INTO play_history (song_id, played_at) VALUES (?, ?)").bind (1, id).bind (2, nowMs).run()
        && transaction.commit();
}

bool SongsTable::recordSkip (juce::int64 id)
{
    return Statement (db, "UPDATE songs SET skip_count = skip_count + 1 WHERE id = ?").bind (1, id).run();
}

//==============================================================================
bool SongsTable::remove (juce::int64 id)
{
    // Kept as a member so removeAndExclude can call this once per id without preparing the delete
    // each time.
    auto& statement = prepared (removeStatement, "DELETE FROM songs WHERE id = ?");
    const bool removed = statement.bind (1, id).run();
    statement.reset();
    return removed;
}

bool SongsTable::removeAndExclude (const std::vector<juce::int64>& ids)
{
    // An empty list just begins and commits, answering true.
    Transaction transaction (db);
    if (! transaction.begin())
        return false;

    // Copies the path only when the row has a folder, so a song added on its own is removed
    // without being excluded; OR IGNORE makes a path that is already excluded no failure.
    Statement exclude (db, "INSERT OR IGNORE INTO excluded_songs (path) SELECT path FROM songs WHERE id = ? AND folder_id IS NOT NULL");
    for (auto id : ids)
    {
        // Reset before each bind so the statement from the previous id can run again.
        exclude.reset();
        // The first failure returns false before commit, and the ids after it are not touched.
        if (! exclude.bind (1, id).run() || ! remove (id))
            return false;
    }

    return transaction.commit();
}
} // namespace zelvo

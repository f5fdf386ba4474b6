/*
 * Inserts test rows into the songs, folders and song_analysis tables through a prepared statement
 * per call. insertSong and insertFolder return the new row id, or 0 when the insert fails.
 */
#include "support/SongRows.h"

#include "library/Database.h"
#include "library/Statement.h"

namespace zelvo::test
{
juce::int64 insertSong (Database& db, const SongRow& r)
{
    Statement insert (db, "INSERT INTO songs (path, folder_id, title, artist, album_artist, album, genre, composer, "
                          "year, track_no, disc_no, duration, sample_rate, bitrate, channels, file_size, file_mtime, "
                          "has_artwork, added_at, is_favourite, play_count, skip_count, last_played) "
                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The 23 placeholders bind in the order the column list names them, and a folder id of 0 goes
    // in as NULL rather than as an id.
    insert.bind (1, r.path);
    if (r.folderId != 0)
        insert.bind (2, r.folderId);
    else
        insert.bindNull (2);
    // isFavourite is stored as 1 or 0, and every other field goes in as the row holds it, defaults
    // included.
    insert.bind (3, r.title).bind (4, r.artist).bind (5, r.albumArtist).bind (6, r.album).bind (7, r.genre)
          .bind (8, r.composer).bind (9, r.year).bind (10, r.trackNo).bind (11, r.discNo).bind (12, r.duration)
          .bind (13, r.sampleRate).bind (14, r.bitrate).bind (15, r.channels).bind (16, r.fileSize)
          .bind (17, r.fileMtime).bind (18, r.hasArtwork).bind (19, r.addedAt).bind (20, r.isFavourite ? 1 : 0)
          .bind (21, r.playCount).bind (22, r.skipCount).bind (23, r.lastPlayed);
    return insert.run() ? db.lastInsertRowId() : 0;
}

juce::int64 insertFolder (Database& db, const juce::String& path)
{
    Statement insert (db, "INSERT INTO folders (path) VALUES (?)");
    return insert.bind (1, path).run() ? db.lastInsertRowId() : 0;
}

void insertAnalysis (Database& db, juce::int64 songId, double bpm, const juce::String& keyRoot, const juce::String& keyScale)
{
    // INSERT OR REPLACE lets the new row replace any existing row it conflicts with. Key
    // confidence 0.5, analysed mtime 0 and version 1 are the same on every call.
    Statement insert (db, "INSERT OR REPLACE INTO song_analysis (song_id, bpm, key_root, key_scale, key_confidence, "
                          "analysed_mtime, version) VALUES (?, ?, ?, ?, 0.5, 0, 1)");
    insert.bind (1, songId).bind (2, bpm);
    // An empty root stores NULL in both key columns and ignores keyScale.
    if (keyRoot.isEmpty())
        insert.bindNull (3).bindNull (4);
    else
        insert.bind (3, keyRoot).bind (4, keyScale);
    insert.run();
}
} // namespace zelvo::test

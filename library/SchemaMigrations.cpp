#include "library/SchemaMigrations.h"

namespace zelvo
{
namespace
{
const char* const version1 = R"SQL(
CREATE TABLE folders (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE COLLATE NOCASE
);
CREATE TABLE songs (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE COLLATE NOCASE,
    folder_id INTEGER REFERENCES folders(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    artist TEXT NOT NULL DEFAULT '',
    album_artist TEXT NOT NULL DEFAULT '',
    album TEXT NOT NULL DEFAULT '',
    genre TEXT NOT NULL DEFAULT '',
    composer TEXT NOT NULL DEFAULT '',
    year INTEGER NOT NULL DEFAULT 0,
    track_no INTEGER NOT NULL DEFAULT 0,
    disc_no INTEGER NOT NULL DEFAULT 0,
    duration REAL NOT NULL DEFAULT 0,
    sample_rate INTEGER NOT NULL DEFAULT 0,
    bitrate INTEGER NOT NULL DEFAULT 0,
    channels INTEGER NOT NULL DEFAULT 0,
    file_size INTEGER NOT NULL DEFAULT 0,
    file_mtime INTEGER NOT NULL DEFAULT 0,
    has_artwork INTEGER NOT NULL DEFAULT 0,
    added_at INTEGER NOT NULL,
    is_favourite INTEGER NOT NULL DEFAULT 0,
    play_count INTEGER NOT NULL DEFAULT 0,
    skip_count INTEGER NOT NULL DEFAULT 0,
    last_played INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_songs_folder ON songs(folder_id);
CREATE TABLE song_analysis (
    song_id INTEGER PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE,
    bpm REAL,
    key_root TEXT,
    key_scale TEXT,
    key_confidence REAL,
    analysed_mtime INTEGER NOT NULL,
    version INTEGER NOT NULL
);
CREATE TABLE waveforms (
    song_id INTEGER PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE,
    file_mtime INTEGER NOT NULL,
    peaks BLOB NOT NULL
);
CREATE TABLE playlists (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE TABLE playlist_songs (
    playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
    song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
    position INTEGER NOT NULL
);
CREATE INDEX idx_playlist_songs ON playlist_songs(playlist_id, position);
CREATE TABLE favourite_artists (
    name TEXT PRIMARY KEY COLLATE NOCASE
);
CREATE TABLE play_history (
    id INTEGER PRIMARY KEY,
    song_id INTEGER NOT NULL REFERENCES songs(id) ON DELETE CASCADE,
    played_at INTEGER NOT NULL
);
CREATE INDEX idx_play_history_song ON play_history(song_id);
CREATE TABLE lyrics (
    song_id INTEGER PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE,
    source TEXT NOT NULL,
    synced INTEGER NOT NULL,
    text TEXT NOT NULL,
    fetched_at INTEGER NOT NULL
);
CREATE TABLE scrobble_queue (
    id INTEGER PRIMARY KEY,
    artist TEXT NOT NULL,
    track TEXT NOT NULL,
    album TEXT NOT NULL,
    album_artist TEXT NOT NULL,
    duration INTEGER NOT NULL,
    timestamp INTEGER NOT NULL
);
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)SQL";

const char* const version2 = R"SQL(
CREATE TABLE excluded_songs (
    path TEXT PRIMARY KEY COLLATE NOCASE
);
DELETE FROM waveforms;
)SQL";

const char* const version3 = R"SQL(
CREATE TABLE online_covers (
    song_id INTEGER PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE,
    status TEXT NOT NULL,
    source TEXT,
    url TEXT,
    checked_at INTEGER NOT NULL
);
)SQL";

// Paths compare exactly, as the file system does: two files whose names
// differ only in case are two songs. SQLite cannot change a column's
// collation in place, so the three tables of paths are built anew under
// their own names and take the old ones' places, keeping every id. The old
// rule let no two stored paths differ only in case, so every row fits the
// new one. Favourite artists are names, not paths, and keep comparing
// without regard to case.
const char* const version4 = R"SQL(
CREATE TABLE folders_exact (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE
);
INSERT INTO folders_exact (id, path) SELECT id, path FROM folders;
DROP TABLE folders;
ALTER TABLE folders_exact RENAME TO folders;

CREATE TABLE songs_exact (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    folder_id INTEGER REFERENCES folders(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    artist TEXT NOT NULL DEFAULT '',
    album_artist TEXT NOT NULL DEFAULT '',
    album TEXT NOT NULL DEFAULT '',
    genre TEXT NOT NULL DEFAULT '',
    composer TEXT NOT NULL DEFAULT '',
    year INTEGER NOT NULL DEFAULT 0,
    track_no INTEGER NOT NULL DEFAULT 0,
    disc_no INTEGER NOT NULL DEFAULT 0,
    duration REAL NOT NULL DEFAULT 0,
    sample_rate INTEGER NOT NULL DEFAULT 0,
    bitrate INTEGER NOT NULL DEFAULT 0,
    channels INTEGER NOT NULL DEFAULT 0,
    file_size INTEGER NOT NULL DEFAULT 0,
    file_mtime INTEGER NOT NULL DEFAULT 0,
    has_artwork INTEGER NOT NULL DEFAULT 0,
    added_at INTEGER NOT NULL,
    is_favourite INTEGER NOT NULL DEFAULT 0,
    play_count INTEGER NOT NULL DEFAULT 0,
    skip_count INTEGER NOT NULL DEFAULT 0,
    last_played INTEGER NOT NULL DEFAULT 0
);
INSERT INTO songs_exact (id, path, folder_id, title, artist, album_artist, album, genre, composer, year,
                         track_no, disc_no, duration, sample_rate, bitrate, channels, file_size, file_mtime,
                         has_artwork, added_at, is_favourite, play_count, skip_count, last_played)
    SELECT id, path, folder_id, title, artist, album_artist, album, genre, composer, year,
           track_no, disc_no, duration, sample_rate, bitrate, channels, file_size, file_mtime,
           has_artwork, added_at, is_favourite, play_count, skip_count, last_played
    FROM songs;
DROP TABLE songs;
ALTER TABLE songs_exact RENAME TO songs;
CREATE INDEX idx_songs_folder ON songs(folder_id);

CREATE TABLE excluded_songs_exact (
    path TEXT PRIMARY KEY
);
INSERT INTO excluded_songs_exact (path) SELECT path FROM excluded_songs;
DROP TABLE excluded_songs;
ALTER TABLE excluded_songs_exact RENAME TO excluded_songs;
)SQL";

// What a file's content looks like, so that a file that moved is known as
// the song it was. Empty until the scanner has looked at the file again.
const char* const version5 = R"SQL(
ALTER TABLE songs ADD COLUMN audio_key TEXT NOT NULL DEFAULT '';
)SQL";

// Each song's loudness, measured apart from its tempo and key so that songs
// analysed before it get it without being analysed again. The gating blocks
// let the loudness of an album be gated over all its songs together. The
// gains a file's own tags ask for stay with the song (none until the scanner
// reads the file again).
const char* const version6 = R"SQL(
ALTER TABLE songs ADD COLUMN tag_track_gain REAL;
ALTER TABLE songs ADD COLUMN tag_track_peak REAL;
ALTER TABLE songs ADD COLUMN tag_album_gain REAL;
ALTER TABLE songs ADD COLUMN tag_album_peak REAL;
CREATE TABLE song_loudness (
    song_id INTEGER PRIMARY KEY REFERENCES songs(id) ON DELETE CASCADE,
    integrated REAL,
    loudness_range REAL,
    true_peak REAL,
    gating_blocks BLOB,
    measured_mtime INTEGER NOT NULL
);
)SQL";
} // namespace

const std::vector<juce::String>& schemaMigrationScripts()
{
    static const std::vector<juce::String> scripts {
        juce::String::fromUTF8 (version1),
        juce::String::fromUTF8 (version2),
        juce::String::fromUTF8 (version3),
        juce::String::fromUTF8 (version4),
        juce::String::fromUTF8 (version5),
        juce::String::fromUTF8 (version6),
    };
    return scripts;
}
} // namespace zelvo

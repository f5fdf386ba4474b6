#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
class Database;
}

namespace zelvo::test
{
/** One row of the songs table for tests to insert, with chainable setters;
    unset columns take their defaults. A folder id of 0 stores NULL (a song
    added on its own). */
struct SongRow
{
    explicit SongRow (const juce::String& songPath) : path (songPath) {}

    SongRow& withTitle (const juce::String& v) { title = v; return *this; }
    SongRow& withArtist (const juce::String& v) { artist = v; return *this; }
    SongRow& withAlbumArtist (const juce::String& v) { albumArtist = v; return *this; }
    SongRow& withAlbum (const juce::String& v) { album = v; return *this; }
    SongRow& withGenre (const juce::String& v) { genre = v; return *this; }
    SongRow& withYear (int v) { year = v; return *this; }
    SongRow& withTrack (int disc, int track) { discNo = disc; trackNo = track; return *this; }
    SongRow& withDuration (double v) { duration = v; return *this; }
    SongRow& withArtwork (int v) { hasArtwork = v; return *this; }
    SongRow& withAddedAt (juce::int64 v) { addedAt = v; return *this; }
    SongRow& withPlayCount (int v) { playCount = v; return *this; }
    SongRow& inFolder (juce::int64 v) { folderId = v; return *this; }

    juce::String path;
    juce::String title { "Title" };
    juce::String artist, albumArtist, album, genre, composer;
    int year = 0, trackNo = 0, discNo = 0;
    double duration = 0.0;
    int sampleRate = 0, bitrate = 0, channels = 0;
    juce::int64 fileSize = 0, fileMtime = 0, addedAt = 1, lastPlayed = 0;
    int hasArtwork = 0;
    bool isFavourite = false;
    int playCount = 0, skipCount = 0;
    juce::int64 folderId = 0;
};

/** Inserts the row and returns its id (0 when the insert failed). */
juce::int64 insertSong (Database& db, const SongRow& row);

/** Adds a library folder and returns its id. */
juce::int64 insertFolder (Database& db, const juce::String& path);

/** Stores a tempo and key for a song; an empty root stores NULL key columns. */
void insertAnalysis (Database& db, juce::int64 songId, double bpm, const juce::String& keyRoot, const juce::String& keyScale);
} // namespace zelvo::test

#pragma once

#include "library/Song.h"
#include "library/Statement.h"

#include <functional>
#include <optional>
#include <vector>

namespace zelvo
{
class Database;

/** Where a song's cover comes from, as the songs table stores it. */
enum class ArtworkSource
{
    none = 0,
    embedded = 1,   // a picture inside the music file
    folderImage = 2 // an image file beside it
};

/** The one place that knows the columns of the songs table and the SQL that
    reads and writes its rows. Each connection has its own; the library, the
    scanner and the player's file imports all go through one of these.
    Failures are quiet by the database's convention: a read gives nothing, a
    write answers false or 0. Not thread safe: one per connection and thread. */
class SongsTable
{
public:
    explicit SongsTable (Database& database);

    //==============================================================================
    // Reading songs as the library shows them
    std::vector<Song> loadAll();
    std::optional<Song> load (juce::int64 id);
    /** The songs of these ids that exist, in no particular order. */
    std::vector<Song> load (const std::vector<juce::int64>& ids);

    /** The id of the song with exactly this path, or 0. */
    juce::int64 idOfPath (const juce::String& path);

    /** What the scanner needs to know of a stored row to tell whether its file changed. */
    struct StoredFile
    {
        juce::int64 id = 0;
        juce::String path;
        juce::int64 fileMtime = 0;
        juce::int64 fileSize = 0;
        bool addedOnItsOwn = false; // not from a library folder
        ArtworkSource artwork = ArtworkSource::none;
        juce::String audioKey; // empty until the file has been looked at since keys were kept
    };
    void forEachStoredFile (const std::function<void (const StoredFile&)>& visit);

    //==============================================================================
    // Rows written from what a file holds
    struct FileFacts
    {
        juce::String path;
        juce::int64 fileSize = 0;
        juce::int64 fileMtime = 0;
        ArtworkSource artwork = ArtworkSource::none;
        /** What the file's content looks like; a file at a new path with the
            key of one that vanished is that song moved. Empty when unknown. */
        juce::String audioKey;
    };

    /** Adds or rewrites the row of a file found under a library folder. An
        existing row keeps its added time, favourite mark and statistics.
        Returns the row's id, or 0 when it could not be written. */
    juce::int64 storeScanned (const FileFacts& file, juce::int64 folderId, const TagFields& tags);

    /** The song's file moved: the row takes the new path, folder and what the
        file holds, and keeps its id, so everything kept for the song stays
        with it. False when no row was changed. */
    bool moveScanned (juce::int64 id, const FileFacts& file, juce::int64 folderId, const TagFields& tags);
    bool setAudioKey (juce::int64 id, const juce::String& key);

    /** Adds a file from outside the library folders as a song of its own. A
        row that already has this path is left as it is; either way its id is
        returned, or 0 when nothing could be written. */
    juce::int64 addOnItsOwn (const FileFacts& file, const TagFields& tags);

    /** After tags were written into the file: the nine tag values, whether the
        file now embeds a picture (a cover from a folder image stays one) and
        its new modification time. */
    bool updateTags (juce::int64 id, const TagFields& tags, bool embedsPicture, juce::int64 fileMtime);
    bool setArtworkSource (juce::int64 id, ArtworkSource source);
    /** After a picture was written into the file. */
    bool setEmbeddedArtwork (juce::int64 id, juce::int64 fileMtime);
    /** Replaces the stored length (the file header's) with the length of the
        audio as decoded, when the two differ by more than half a second. */
    bool correctDuration (juce::int64 id, double decodedSeconds);

    //==============================================================================
    // Marks and statistics
    bool setFavourite (juce::int64 id, bool on);
    /** One more play at `nowMs`: count, last played and a history entry, all or nothing. */
    bool recordPlay (juce::int64 id, juce::int64 nowMs);
    bool recordSkip (juce::int64 id);

    //==============================================================================
    // Removal; the database's cascade takes the song's other rows with it
    bool remove (juce::int64 id);
    /** Removes the songs in one transaction; those from a library folder are
        remembered as excluded so that a scan does not bring them back. */
    bool removeAndExclude (const std::vector<juce::int64>& ids);

private:
    Statement& prepared (Statement& statement, const char* sql);

    Database& db;
    Statement upsertStatement, moveStatement, audioKeyStatement, artworkStatement, removeStatement;
};
} // namespace zelvo

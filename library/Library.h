#pragma once

#include "library/Database.h"
#include "library/RetryingWrites.h"
#include "library/SearchIndex.h"
#include "library/Song.h"
#include "library/SongSort.h"
#include "library/SongsTable.h"

#include <juce_events/juce_events.h>

#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace zelvo
{
/** The in-memory library: every song loaded once from the database and every
    browsing question answered from memory, plus the small writes the
    interface and the player make, kept in step with the loaded songs.
    Broadcasts a change after every write that listeners need to see.
    Message thread only. */
class Library : public juce::ChangeBroadcaster
{
public:
    struct ArtistEntry
    {
        juce::String name;
        int songCount = 0;
        double totalDuration = 0.0;
        juce::int64 coverSongId = 0;
        bool isFavourite = false;
    };

    struct AlbumEntry
    {
        juce::String album;
        juce::String artist;
        int songCount = 0;
        int year = 0;
        juce::int64 coverSongId = 0;
    };

    struct PlaylistEntry
    {
        juce::int64 id = 0;
        juce::String name;
        int songCount = 0;
        juce::int64 coverSongId = 0;
    };

    /** Opens (creating or migrating) the given database file and loads it. */
    explicit Library (const juce::File& databaseFile);
    ~Library() override;

    /** The library's connection, shared with the settings store and the player. */
    Database& database() noexcept { return db; }

    /** The user's own writes (favourites, plays, playlists), kept while
        they cannot be stored. */
    RetryingWrites& userWrites() noexcept { return writes; }

    // Loading and lookup
    void reload();
    void reloadSong (juce::int64 id);
    /** Brings in the rows another connection wrote or removed (a scan's
        batch), leaving every other song as it is; one change message. */
    void applyChanges (const std::vector<juce::int64>& written, const std::vector<juce::int64>& removed);

    /** A copy of the song, or nothing. Copies, because the songs move in
        memory whenever the library changes. */
    std::optional<Song> songById (juce::int64 id) const;
    bool contains (juce::int64 id) const;
    /** Every song in library order; the reference is good until the next change. */
    const std::vector<Song>& allSongs() const noexcept { return songs; }
    static std::vector<juce::int64> idsOf (const std::vector<Song>& list);

    // Derived lists
    static std::vector<Song> sorted (const std::vector<Song>& list, SongSort sort);
    std::vector<Song> search (const juce::String& query, int limit) const;
    std::vector<ArtistEntry> artists() const;
    std::vector<AlbumEntry> albums() const;
    std::vector<Song> songsByArtist (const juce::String& name) const;
    std::vector<Song> songsOfAlbum (const juce::String& album, const juce::String& artist) const;
    std::vector<Song> favourites() const;
    std::vector<Song> recentlyAdded (int limit) const;
    std::vector<Song> mostPlayed (int limit) const;
    std::vector<Song> recentlyPlayed (int limit);
    bool isFavouriteArtist (const juce::String& name) const;

    /** The key for display: root, plus "m" for a minor key; empty when unknown. */
    static juce::String keyText (const Song& song);
    /** m:ss below an hour, h:mm:ss from an hour; whole seconds, negatives as 0. */
    static juce::String formatDuration (double seconds);

    // Folders and songs
    juce::StringArray folders();
    void addFolder (const juce::String& path);
    /** Removes the folder and its songs (the files stay); returns the ids of
        the songs that left the library with it. */
    std::set<juce::int64> removeFolder (const juce::String& path);
    void removeSongs (const std::vector<juce::int64>& ids);
    int excludedCount();
    bool clearExcluded();

    // Marks, statistics and file changes
    void setFavourite (juce::int64 id, bool on);
    void setFavouriteArtist (const juce::String& name, bool on);
    void recordPlay (juce::int64 id);
    void recordSkip (juce::int64 id);
    /** After tags were written into the song's file; embedsPicture tells
        whether the file now holds a picture. */
    void updateTags (juce::int64 id, const TagFields& tags, bool embedsPicture, juce::int64 fileMtime);
    void setEmbeddedArtwork (juce::int64 id, juce::int64 fileMtime);
    void markOnlineCoverRemoved (juce::int64 id);

    // Playlists
    std::vector<PlaylistEntry> playlists();
    juce::int64 createPlaylist (const juce::String& name);
    void renamePlaylist (juce::int64 id, const juce::String& name);
    void deletePlaylist (juce::int64 id);
    std::vector<Song> playlistSongs (juce::int64 id);
    void setPlaylistSongs (juce::int64 id, const std::vector<juce::int64>& songIds);
    void addToPlaylist (juce::int64 id, const std::vector<juce::int64>& songIds);
    void removeFromPlaylist (juce::int64 id, int index);
    void movePlaylistEntry (juce::int64 id, int from, int to);
    bool exportM3U (juce::int64 id, const juce::File& file);
    juce::int64 importM3U (const juce::File& file);

private:
    Song* findSong (juce::int64 id);
    void store (Song&& song);
    void reindex();
    std::vector<Song> songsWithIds (const std::vector<juce::int64>& ids) const;
    std::vector<juce::int64> playlistSongIds (juce::int64 id);
    bool storePlaylistSongs (juce::int64 id, const std::vector<juce::int64>& songIds);
    void editPlaylistSongs (juce::int64 id, std::function<void (std::vector<juce::int64>&)> edit);
    const SearchIndex& currentSearchIndex() const;

    Database db;
    SongsTable songRows;
    RetryingWrites writes; // after what its writes use, so it goes first
    std::vector<Song> songs;
    std::unordered_map<juce::int64, size_t> indexById;
    std::set<juce::String> favouriteArtists; // lower case

    // Rebuilt lazily after single songs change, so a burst of updates costs one rebuild.
    mutable SearchIndex searchIndex;
    mutable bool searchIndexStale = true;

    JUCE_DECLARE_NON_COPYABLE (Library)
};
} // namespace zelvo

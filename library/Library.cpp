/*
 * Keeps every song row in memory as a vector plus a map from id to position, and answers browsing
 * questions by walking that vector. reload replaces everything from the database. reloadSong and
 * applyChanges patch single rows through store, and erasures go through reindex because they shift
 * positions. Marks and statistics are handed to the retrying writer and mirrored at once into the
 * loaded songs, so pages see them even while the write waits. The search index is rebuilt only
 * when a search runs after songs changed. Most changes end in a change message, but plays and
 * skips only update memory.
 */
#include "library/Library.h"

#include "library/ExcludedSongsTable.h"
#include "library/FoldersTable.h"
#include "library/OnlineCoversTable.h"
#include "library/SearchQuery.h"
#include "library/SongOrder.h"
#include "library/Statement.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>
#include <utility>

namespace zelvo
{
namespace
{
juce::int64 nowMs()
{
    return juce::Time::currentTimeMillis();
}

// Songs without an artist are grouped and matched under this fixed name, so songsByArtist must be
// given that same name to find them.
juce::String artistOrUnknown (const Song& s)
{
    return s.artist.isNotEmpty() ? s.artist : juce::String ("Unknown artist");
}

// The album artist is used when set, otherwise the track artist, so an album whose tracks name
// different artists but share an album artist stays one entry.
const juce::String& albumListArtist (const Song& s)
{
    return s.albumArtist.isNotEmpty() ? s.albumArtist : s.artist;
}

// Keeps at most limit entries; a zero or negative limit gives an empty list.
std::vector<Song> firstOf (std::vector<Song> list, int limit)
{
    list.resize (std::min (list.size(), (size_t) std::max (limit, 0)));
    return list;
}

// compareNatural with false ignores case and orders digit runs by value, so "Track 2" comes before
// "Track 10". The stable sort leaves equal names in the order they were first met.
template <typename Entry, typename Name>
void sortByName (std::vector<Entry>& entries, Name name)
{
    std::stable_sort (entries.begin(), entries.end(), [&] (const Entry& a, const Entry& b)
    {
        return name (a).compareNatural (name (b), false) < 0;
    });
}
} // namespace

// Members are built in declaration order (db, songRows, writes), so each gets an open connection.
// The first load runs only after the stored-write callback is wired.
Library::Library (const juce::File& databaseFile) : db (databaseFile), songRows (db), writes (db)
{
    // What was kept while the database was busy is now there for the pages to read.
    writes.onStored = [this] { sendChangeMessage(); };
    reload();
}

Library::~Library() = default;

//==============================================================================
void Library::reload()
{
    // The vector is replaced wholesale, so any Song pointer or reference taken earlier is invalid
    // afterwards. Favourite artists are reread in lower case to match isFavouriteArtist.
    JUCE_ASSERT_MESSAGE_THREAD
    songs = songRows.loadAll();
    // Releases capacity left over from a larger earlier library.
    songs.shrink_to_fit();
    reindex();

    favouriteArtists.clear();
    Statement names (db, "SELECT name FROM favourite_artists");
    while (names.step())
        favouriteArtists.insert (names.columnText (0).toLowerCase());

    // Every position may have moved, so the index is rebuilt here rather than marked stale.
    searchIndex.rebuild (songs);
    searchIndexStale = false;

    sendChangeMessage();
}

// Maps each id to its position; it must run after anything that shifts positions. If an id
// appeared twice, the later position would win.
void Library::reindex()
{
    indexById.clear();
    indexById.reserve (songs.size());
    for (size_t i = 0; i < songs.size(); ++i)
        indexById[songs[i].id] = i;
}

void Library::reloadSong (juce::int64 id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto song = songRows.load (id);
    // When the row cannot be loaded, memory stays as it was and no change message goes out.
    if (! song)
        return;

    store (std::move (*song));
    searchIndexStale = true;
    sendChangeMessage();
}

// A known id is replaced in place and keeps its position. A new one is appended, and its position
// is songs.size() taken before the push.
void Library::store (Song&& song)
{
    if (auto* known = findSong (song.id))
    {
        *known = std::move (song);
        return;
    }

    indexById[song.id] = songs.size();
    songs.push_back (std::move (song));
}

// Erasures come first, then loads. For example, with songs [5, 7, 9], removed {7} and written
// {11}, the result is [5, 9, 11], indexed 5→0, 9→1, 11→2.
void Library::applyChanges (const std::vector<juce::int64>& written, const std::vector<juce::int64>& removed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (written.empty() && removed.empty())
        return;

    if (! removed.empty())
    {
        // A set makes each song's membership test a lookup rather than a scan of the removed list.
        const std::unordered_set<juce::int64> gone (removed.begin(), removed.end());
        const auto before = songs.size();
        songs.erase (std::remove_if (songs.begin(), songs.end(), [&] (const Song& s) { return gone.count (s.id) > 0; }),
                     songs.end());
        // Nothing to reindex when none of the removed ids were loaded.
        if (songs.size() != before)
            reindex();
    }

    for (auto& song : songRows.load (written))
        store (std::move (song));

    searchIndexStale = true;
    sendChangeMessage();
}

std::optional<Song> Library::songById (juce::int64 id) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (const auto it = indexById.find (id); it != indexById.end())
        return songs[it->second];
    return std::nullopt;
}

bool Library::contains (juce::int64 id) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return indexById.count (id) > 0;
}

// The pointer aims into the vector, so it is only good until the next push, erase or reload.
Song* Library::findSong (juce::int64 id)
{
    const auto it = indexById.find (id);
    return it != indexById.end() ? &songs[it->second] : nullptr;
}

std::vector<juce::int64> Library::idsOf (const std::vector<Song>& list)
{
    std::vector<juce::int64> ids;
    ids.reserve (list.size());
    for (const auto& s : list)
        ids.push_back (s.id);
    return ids;
}

// Keeps the order and repeats of ids and drops ids not loaded: [9, 3, 9, 42] with 42 unknown gives
// songs 9, 3, 9.
std::vector<Song> Library::songsWithIds (const std::vector<juce::int64>& ids) const
{
    std::vector<Song> result;
    result.reserve (ids.size());
    for (auto id : ids)
        if (const auto it = indexById.find (id); it != indexById.end())
            result.push_back (songs[it->second]);
    return result;
}

//==============================================================================
std::vector<Song> Library::sorted (const std::vector<Song>& list, SongSort sort)
{
    return sortSongs (list, sort);
}

// A const method that rebuilds the mutable index when songs changed since the last build. The
// index hands back positions in songs, so it must match the current vector.
const SearchIndex& Library::currentSearchIndex() const
{
    if (searchIndexStale)
    {
        searchIndex.rebuild (songs);
        searchIndexStale = false;
    }
    return searchIndex;
}

std::vector<Song> Library::search (const juce::String& query, int limit) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<Song> result;
    const auto words = splitSearchWords (query);
    // An empty query or a non-positive limit returns nothing without building the index.
    if (words.isEmpty() || limit <= 0)
        return result;

    for (auto position : currentSearchIndex().find (words, (size_t) limit))
        result.push_back (songs[position]);
    return result;
}

// Groups by the lower-cased name. The first spelling met is the one shown, so "ABBA" then "Abba"
// make one entry named "ABBA" with two songs. The cover is the first song with artwork, or 0 when
// none has any.
std::vector<Library::ArtistEntry> Library::artists() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<ArtistEntry> entries;
    std::unordered_map<juce::String, size_t> groups;

    for (const auto& s : songs)
    {
        auto name = artistOrUnknown (s);
        auto key = name.toLowerCase();
        // The stored position, entries.size(), is taken only for a new key, and it is the slot of
        // the entry pushed just below.
        auto [it, isNew] = groups.try_emplace (key, entries.size());
        if (isNew)
        {
            ArtistEntry entry;
            entry.name = std::move (name);
            entry.isFavourite = favouriteArtists.count (key) > 0;
            entries.push_back (std::move (entry));
        }

        auto& entry = entries[it->second];
        ++entry.songCount;
        entry.totalDuration += s.duration;
        if (entry.coverSongId == 0 && s.hasArtwork)
            entry.coverSongId = s.id;
    }

    sortByName (entries, [] (const ArtistEntry& e) -> const juce::String& { return e.name; });
    return entries;
}

// Songs without an album are skipped. The key joins album and list artist with a control character
// and is lower-cased, so "A"+"BC" and "AB"+"C" stay apart. The shown spelling comes from the first
// song, and the year is the largest found.
std::vector<Library::AlbumEntry> Library::albums() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<AlbumEntry> entries;
    std::unordered_map<juce::String, size_t> groups;

    for (const auto& s : songs)
    {
        if (s.album.isEmpty())
            continue;

        const auto& artist = albumListArtist (s);
        auto key = (s.album + juce::String::charToString (0x1f) + artist).toLowerCase();
        auto [it, isNew] = groups.try_emplace (std::move (key), entries.size());
        if (isNew)
        {
            AlbumEntry entry;
            entry.album = s.album;
            entry.artist = artist;
            entry.year = s.year;
            entries.push_back (std::move (entry));
        }

        auto& entry = entries[it->second];
        ++entry.songCount;
        entry.year = std::max (entry.year, s.year);
        if (entry.coverSongId == 0 && s.hasArtwork)
            entry.coverSongId = s.id;
    }

    sortByName (entries, [] (const AlbumEntry& e) -> const juce::String& { return e.album; });
    return entries;
}

// Matches exactly, case included, unlike the case-folded grouping in artists(), so pass the
// spelling artists() shows.
std::vector<Song> Library::songsByArtist (const juce::String& name) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<Song> result;
    for (const auto& s : songs)
        if (artistOrUnknown (s) == name)
            result.push_back (s);
    return sortSongs (result, SongSort::albumAscending);
}

// Matches album and list artist exactly. Disc, then track, sets the order, and songs with equal
// numbers keep library order.
std::vector<Song> Library::songsOfAlbum (const juce::String& album, const juce::String& artist) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<Song> result;
    for (const auto& s : songs)
        if (s.album == album && albumListArtist (s) == artist)
            result.push_back (s);

    std::stable_sort (result.begin(), result.end(), [] (const Song& a, const Song& b)
    {
        return a.discNo != b.discNo ? a.discNo < b.discNo : a.trackNo < b.trackNo;
    });
    return result;
}

std::vector<Song> Library::favourites() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<Song> result;
    for (const auto& s : songs)
        if (s.isFavourite)
            result.push_back (s);
    return result;
}

std::vector<Song> Library::recentlyAdded (int limit) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const size_t count = std::min (songs.size(), (size_t) std::max (limit, 0));

    // Newest first is a total order (ties on the time fall to the id), so
    // only the first entries need sorting.
    std::vector<size_t> order (songs.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    // Sorts positions rather than songs. With 1000 songs and a limit of 20, only the first 20
    // positions end up ordered.
    std::partial_sort (order.begin(), order.begin() + (std::ptrdiff_t) count, order.end(), [this] (size_t a, size_t b)
    {
        const auto& x = songs[a];
        const auto& y = songs[b];
        return x.addedAt != y.addedAt ? x.addedAt > y.addedAt : x.id > y.id;
    });

    std::vector<Song> result;
    result.reserve (count);
    for (size_t i = 0; i < count; ++i)
        result.push_back (songs[order[i]]);
    return result;
}

std::vector<Song> Library::mostPlayed (int limit) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<Song> played;
    // Only songs played at least once; they are sorted by play count and then cut to the limit.
    for (const auto& s : songs)
        if (s.playCount > 0)
            played.push_back (s);
    return firstOf (sortSongs (played, SongSort::mostPlayed), limit);
}

std::vector<Song> Library::recentlyPlayed (int limit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<juce::int64> ids;
    // One row per play, so a song played twice appears twice. Songs no longer loaded are dropped,
    // which can leave fewer than limit.
    Statement q (db, "SELECT song_id FROM play_history ORDER BY played_at DESC LIMIT ?");
    q.bind (1, limit);
    while (q.step())
        ids.push_back (q.columnInt (0));
    return songsWithIds (ids);
}

bool Library::isFavouriteArtist (const juce::String& name) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return favouriteArtists.count (name.toLowerCase()) > 0;
}

juce::String Library::keyText (const Song& song)
{
    if (song.keyRoot.isEmpty())
        return {};
    // Root "A" with scale "minor" gives "Am"; any other scale gives the root alone.
    return song.keyScale == "minor" ? song.keyRoot + "m" : song.keyRoot;
}

juce::String Library::formatDuration (double seconds)
{
    // Anything not above zero (NaN included) shows as 0:00; absurdly long
    // values are capped so the conversion stays defined.
    const auto total = seconds > 0.0 ? (juce::int64) std::min (seconds, 1.0e15) : juce::int64 { 0 };
    const auto hours = total / 3600;
    const auto minutes = (total / 60) % 60;
    const auto secs = juce::String (total % 60).paddedLeft ('0', 2);

    if (hours > 0)
        return juce::String (hours) + ":" + juce::String (minutes).paddedLeft ('0', 2) + ":" + secs;
    return juce::String (minutes) + ":" + secs;
}

//==============================================================================
juce::StringArray Library::folders()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return FoldersTable (db).paths();
}

void Library::addFolder (const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD
    FoldersTable (db).add (path);
}

std::set<juce::int64> Library::removeFolder (const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::set<juce::int64> gone;
    for (const auto& song : songs)
        gone.insert (song.id);

    // The folder's songs leave with it (and, unlike removed songs, are not
    // remembered as excluded); what went is what the reload no longer holds.
    FoldersTable (db).remove (path);
    reload();
    for (const auto& song : songs)
        gone.erase (song.id);
    return gone;
}

void Library::removeSongs (const std::vector<juce::int64>& ids)
{
    JUCE_ASSERT_MESSAGE_THREAD
    songRows.removeAndExclude (ids);
    reload();
}

int Library::excludedCount()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return ExcludedSongsTable (db).count();
}

bool Library::clearExcluded()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return ExcludedSongsTable (db).clear();
}

//==============================================================================
void Library::setFavourite (juce::int64 id, bool on)
{
    JUCE_ASSERT_MESSAGE_THREAD
    writes.run ("a favourite mark", [this, id, on] { return songRows.setFavourite (id, on); });

    if (auto* s = findSong (id))
        s->isFavourite = on;

    sendChangeMessage();
}

void Library::setFavouriteArtist (const juce::String& name, bool on)
{
    JUCE_ASSERT_MESSAGE_THREAD
    writes.run ("a favourite artist", [this, name, on]
    {
        return on ? Statement (db, "INSERT OR IGNORE INTO favourite_artists (name) VALUES (?)").bind (1, name).run()
                  : Statement (db, "DELETE FROM favourite_artists WHERE name = ?").bind (1, name).run();
    });

    if (on)
        favouriteArtists.insert (name.toLowerCase());
    else
        favouriteArtists.erase (name.toLowerCase());

    sendChangeMessage();
}

void Library::recordPlay (juce::int64 id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto now = nowMs();
    writes.run ("a play", [this, id, now] { return songRows.recordPlay (id, now); });

    if (auto* s = findSong (id))
    {
        ++s->playCount;
        s->lastPlayed = now;
    }
}

void Library::recordSkip (juce::int64 id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    writes.run ("a skip", [this, id] { return songRows.recordSkip (id); });

    if (auto* s = findSong (id))
        ++s->skipCount;
}

void Library::updateTags (juce::int64 id, const TagFields& tags, bool embedsPicture, juce::int64 fileMtime)
{
    JUCE_ASSERT_MESSAGE_THREAD
    songRows.updateTags (id, tags, embedsPicture, fileMtime);
    reloadSong (id);
}

void Library::setEmbeddedArtwork (juce::int64 id, juce::int64 fileMtime)
{
    JUCE_ASSERT_MESSAGE_THREAD
    songRows.setEmbeddedArtwork (id, fileMtime);
    reloadSong (id);
}

void Library::markOnlineCoverRemoved (juce::int64 id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    OnlineCoversTable (db).storeRemoved (id, nowMs());
    reloadSong (id);
}
} // namespace zelvo

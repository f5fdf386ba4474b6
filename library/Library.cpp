#include "library/Library.h"

#include "app/DataFolder.h"
#include "library/SearchQuery.h"
#include "library/SongOrder.h"
#include "library/Statement.h"
#include "library/Transaction.h"
#include "metadata/Tags.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace zelvo
{
namespace
{
const char* const loadQuery =
    "SELECT s.id, s.path, s.title, s.artist, s.album_artist, s.album, s.genre, s.composer, s.year, "
    "s.track_no, s.disc_no, s.duration, s.sample_rate, s.bitrate, s.channels, s.file_size, s.file_mtime, "
    "s.added_at, s.last_played, s.has_artwork, s.is_favourite, s.play_count, s.skip_count, a.bpm, "
    "a.key_root, a.key_scale, oc.song_id IS NOT NULL"
    " FROM songs s LEFT JOIN song_analysis a ON a.song_id = s.id"
    " LEFT JOIN online_covers oc ON oc.song_id = s.id AND oc.status IN ('found', 'chosen')";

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
    s.hasOnlineCover = row.columnInt (26) != 0;
    s.hasArtwork = row.columnInt (19) != 0 || s.hasOnlineCover;
    s.isFavourite = row.columnInt (20) != 0;
    s.playCount = (int) row.columnInt (21);
    s.skipCount = (int) row.columnInt (22);
    s.bpm = row.columnDouble (23); // NULL reads as 0
    s.keyRoot = row.columnText (24);
    s.keyScale = row.columnText (25);
    return s;
}

juce::int64 nowMs()
{
    return juce::Time::currentTimeMillis();
}

juce::String artistOrUnknown (const Song& s)
{
    return s.artist.isNotEmpty() ? s.artist : juce::String ("Unknown artist");
}

const juce::String& albumListArtist (const Song& s)
{
    return s.albumArtist.isNotEmpty() ? s.albumArtist : s.artist;
}

std::vector<Song> firstOf (std::vector<Song> list, int limit)
{
    list.resize (std::min (list.size(), (size_t) std::max (limit, 0)));
    return list;
}

template <typename Entry, typename Name>
void sortByName (std::vector<Entry>& entries, Name name)
{
    std::stable_sort (entries.begin(), entries.end(), [&] (const Entry& a, const Entry& b)
    {
        return name (a).compareNatural (name (b), false) < 0;
    });
}
} // namespace

Library::Library() : Library (databaseFile())
{
}

Library::Library (const juce::File& databaseFile) : db (databaseFile)
{
    reload();
}

Library::~Library() = default;

//==============================================================================
void Library::reload()
{
    songs.clear();
    indexById.clear();

    {
        Statement count (db, "SELECT COUNT(*) FROM songs");
        if (count.step())
        {
            songs.reserve ((size_t) count.columnInt (0));
            indexById.reserve ((size_t) count.columnInt (0));
        }
    }

    Statement rows (db, loadQuery);
    while (rows.step())
    {
        indexById[rows.columnInt (0)] = songs.size();
        songs.push_back (songFromRow (rows));
    }
    songs.shrink_to_fit();

    favouriteArtists.clear();
    Statement names (db, "SELECT name FROM favourite_artists");
    while (names.step())
        favouriteArtists.insert (names.columnText (0).toLowerCase());

    searchIndex.rebuild (songs);
    searchIndexStale = false;

    sendChangeMessage();
}

void Library::reloadSong (juce::int64 id)
{
    Statement row (db, juce::String (loadQuery) + " WHERE s.id = ?");
    row.bind (1, id);
    if (! row.step())
        return;

    auto song = songFromRow (row);
    if (auto* known = findSong (id))
    {
        *known = std::move (song);
    }
    else
    {
        indexById[id] = songs.size();
        songs.push_back (std::move (song));
    }

    searchIndexStale = true;
    sendChangeMessage();
}

const Song* Library::songById (juce::int64 id) const
{
    const auto it = indexById.find (id);
    return it != indexById.end() ? &songs[it->second] : nullptr;
}

Song* Library::findSong (juce::int64 id)
{
    return const_cast<Song*> (std::as_const (*this).songById (id));
}

std::vector<juce::int64> Library::idsOf (const std::vector<Song>& list)
{
    std::vector<juce::int64> ids;
    ids.reserve (list.size());
    for (const auto& s : list)
        ids.push_back (s.id);
    return ids;
}

std::vector<Song> Library::songsWithIds (const std::vector<juce::int64>& ids) const
{
    std::vector<Song> result;
    result.reserve (ids.size());
    for (auto id : ids)
        if (const auto* s = songById (id))
            result.push_back (*s);
    return result;
}

//==============================================================================
std::vector<Song> Library::sorted (const std::vector<Song>& list, SongSort sort)
{
    return sortSongs (list, sort);
}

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
    std::vector<Song> result;
    const auto words = splitSearchWords (query);
    if (words.isEmpty() || limit <= 0)
        return result;

    for (auto position : currentSearchIndex().find (words, (size_t) limit))
        result.push_back (songs[position]);
    return result;
}

std::vector<Library::ArtistEntry> Library::artists() const
{
    std::vector<ArtistEntry> entries;
    std::unordered_map<juce::String, size_t> groups;

    for (const auto& s : songs)
    {
        auto name = artistOrUnknown (s);
        auto key = name.toLowerCase();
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

std::vector<Library::AlbumEntry> Library::albums() const
{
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

std::vector<Song> Library::songsByArtist (const juce::String& name) const
{
    std::vector<Song> result;
    for (const auto& s : songs)
        if (artistOrUnknown (s) == name)
            result.push_back (s);
    return sortSongs (result, SongSort::albumAscending);
}

std::vector<Song> Library::songsOfAlbum (const juce::String& album, const juce::String& artist) const
{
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
    std::vector<Song> result;
    for (const auto& s : songs)
        if (s.isFavourite)
            result.push_back (s);
    return result;
}

std::vector<Song> Library::recentlyAdded (int limit) const
{
    const size_t count = std::min (songs.size(), (size_t) std::max (limit, 0));

    // Newest first is a total order (ties on the time fall to the id), so
    // only the first entries need sorting.
    std::vector<size_t> order (songs.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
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
    std::vector<Song> played;
    for (const auto& s : songs)
        if (s.playCount > 0)
            played.push_back (s);
    return firstOf (sortSongs (played, SongSort::mostPlayed), limit);
}

std::vector<Song> Library::recentlyPlayed (int limit)
{
    std::vector<juce::int64> ids;
    Statement q (db, "SELECT song_id FROM play_history ORDER BY played_at DESC LIMIT ?");
    q.bind (1, limit);
    while (q.step())
        ids.push_back (q.columnInt (0));
    return songsWithIds (ids);
}

bool Library::isFavouriteArtist (const juce::String& name) const
{
    return favouriteArtists.count (name.toLowerCase()) > 0;
}

juce::String Library::keyText (const Song& song)
{
    if (song.keyRoot.isEmpty())
        return {};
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
    juce::StringArray paths;
    Statement q (db, "SELECT path FROM folders ORDER BY path");
    while (q.step())
        paths.add (q.columnText (0));
    return paths;
}

void Library::addFolder (const juce::String& path)
{
    Statement (db, "INSERT OR IGNORE INTO folders (path) VALUES (?)").bind (1, path).run();
}

void Library::removeFolder (const juce::String& path)
{
    Statement (db, "DELETE FROM folders WHERE path = ?").bind (1, path).run();
    reload();
}

void Library::removeSongs (const std::vector<juce::int64>& ids)
{
    [&]
    {
        Transaction transaction (db);
        if (! transaction.begin())
            return;

        Statement exclude (db, "INSERT OR IGNORE INTO excluded_songs (path) SELECT path FROM songs WHERE id = ? AND folder_id IS NOT NULL");
        Statement remove (db, "DELETE FROM songs WHERE id = ?");

        for (auto id : ids)
        {
            exclude.reset();
            remove.reset();
            if (! exclude.bind (1, id).run() || ! remove.bind (1, id).run())
                return;
        }

        transaction.commit();
    }();

    reload();
}

int Library::excludedCount()
{
    Statement q (db, "SELECT COUNT(*) FROM excluded_songs");
    return q.step() ? (int) q.columnInt (0) : 0;
}

bool Library::clearExcluded()
{
    return db.exec ("DELETE FROM excluded_songs");
}

//==============================================================================
void Library::setFavourite (juce::int64 id, bool on)
{
    Statement (db, "UPDATE songs SET is_favourite = ? WHERE id = ?").bind (1, on ? 1 : 0).bind (2, id).run();

    if (auto* s = findSong (id))
        s->isFavourite = on;

    sendChangeMessage();
}

void Library::setFavouriteArtist (const juce::String& name, bool on)
{
    if (on)
    {
        Statement (db, "INSERT OR IGNORE INTO favourite_artists (name) VALUES (?)").bind (1, name).run();
        favouriteArtists.insert (name.toLowerCase());
    }
    else
    {
        Statement (db, "DELETE FROM favourite_artists WHERE name = ?").bind (1, name).run();
        favouriteArtists.erase (name.toLowerCase());
    }

    sendChangeMessage();
}

void Library::recordPlay (juce::int64 id)
{
    const auto now = nowMs();

    // The count and the history entry are one play: both are stored or neither.
    Transaction transaction (db);
    if (transaction.begin()
        && Statement (db, "UPDATE songs SET play_count = play_count + 1, last_played = ? WHERE id = ?").bind (1, now).bind (2, id).run()
        && Statement (db, "INSERT INTO play_history (song_id, played_at) VALUES (?, ?)").bind (1, id).bind (2, now).run())
        transaction.commit();

    if (auto* s = findSong (id))
    {
        ++s->playCount;
        s->lastPlayed = now;
    }
}

void Library::recordSkip (juce::int64 id)
{
    Statement (db, "UPDATE songs SET skip_count = skip_count + 1 WHERE id = ?").bind (1, id).run();

    if (auto* s = findSong (id))
        ++s->skipCount;
}

void Library::updateTags (juce::int64 id, const SongTags& tags, juce::int64 fileMtime)
{
    Statement update (db, "UPDATE songs SET title = ?, artist = ?, album_artist = ?, album = ?, genre = ?, composer = ?, "
                          "year = ?, track_no = ?, disc_no = ?, "
                          "has_artwork = CASE WHEN ? THEN 1 WHEN has_artwork = 2 THEN 2 ELSE 0 END, "
                          "file_mtime = ? WHERE id = ?");
    update.bind (1, tags.title).bind (2, tags.artist).bind (3, tags.albumArtist).bind (4, tags.album)
          .bind (5, tags.genre).bind (6, tags.composer).bind (7, tags.year).bind (8, tags.trackNo)
          .bind (9, tags.discNo).bind (10, tags.hasPicture ? 1 : 0).bind (11, fileMtime).bind (12, id).run();
    reloadSong (id);
}

void Library::setEmbeddedArtwork (juce::int64 id, juce::int64 fileMtime)
{
    Statement (db, "UPDATE songs SET has_artwork = 1, file_mtime = ? WHERE id = ?").bind (1, fileMtime).bind (2, id).run();
    reloadSong (id);
}

void Library::markOnlineCoverRemoved (juce::int64 id)
{
    Statement (db, "INSERT OR REPLACE INTO online_covers (song_id, status, checked_at) VALUES (?, 'removed', ?)")
        .bind (1, id).bind (2, nowMs()).run();
    reloadSong (id);
}
} // namespace zelvo

// Playlist operations of Library, kept apart from the song queries for size.
#include "library/Library.h"

#include "library/M3uPlaylist.h"
#include "library/Statement.h"
#include "library/Transaction.h"

#include <algorithm>

namespace zelvo
{
// Two statements are prepared once: list yields each playlist with its song count, and cover is
// reset and bound again for every row to find that playlist's cover song.
std::vector<Library::PlaylistEntry> Library::playlists()
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<PlaylistEntry> entries;

    // The LEFT JOIN keeps playlists without songs, and COUNT of the joined song_id gives them 0
    // rather than 1; names sort without regard to case.
    Statement list (db, "SELECT p.id, p.name, COUNT(ps.song_id) FROM playlists p "
                        "LEFT JOIN playlist_songs ps ON ps.playlist_id = p.id "
                        "GROUP BY p.id ORDER BY p.name COLLATE NOCASE");
    // The first song in playlist order that has its own artwork or an online cover with status
    // found or chosen; when there is none, coverSongId keeps its default.
    Statement cover (db, "SELECT ps.song_id FROM playlist_songs ps JOIN songs so ON so.id = ps.song_id "
                         "WHERE ps.playlist_id = ? AND (so.has_artwork > 0 OR EXISTS (SELECT 1 FROM online_covers oc "
                         "WHERE oc.song_id = so.id AND oc.status IN ('found', 'chosen'))) "
                         "ORDER BY ps.position LIMIT 1");

    while (list.step())
    {
        PlaylistEntry entry;
        entry.id = list.columnInt (0);
        entry.name = list.columnText (1);
        entry.songCount = (int) list.columnInt (2);

        // Without the reset the prepared statement could not be stepped again for the next
        // playlist.
        cover.reset();
        if (cover.bind (1, entry.id).step())
            entry.coverSongId = cover.columnInt (0);

        entries.push_back (std::move (entry));
    }

    return entries;
}

juce::int64 Library::createPlaylist (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    Statement insert (db, "INSERT INTO playlists (name, created_at) VALUES (?, ?)");
    // The last insert row id would name an older row if this insert failed.
    const bool inserted = insert.bind (1, name).bind (2, juce::Time::currentTimeMillis()).run();
    // 0 stands for failure, which importM3U checks for.
    const auto id = inserted ? db.lastInsertRowId() : juce::int64 { 0 };

    // Listeners are told even when the insert failed.
    sendChangeMessage();
    return id;
}

void Library::renamePlaylist (juce::int64 id, const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    writes.run ("a playlist's name", [this, id, name]
    {
        return Statement (db, "UPDATE playlists SET name = ? WHERE id = ?").bind (1, name).bind (2, id).run();
    });
    sendChangeMessage();
}

void Library::deletePlaylist (juce::int64 id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    writes.run ("a playlist's removal", [this, id]
    {
        return Statement (db, "DELETE FROM playlists WHERE id = ?").bind (1, id).run();
    });
    sendChangeMessage();
}

// Rows come in position order, and any song id that contains rejects is dropped, so indexes given
// to removeFromPlaylist and movePlaylistEntry count in this shorter list, and the next edit stores
// it without those rows.
std::vector<juce::int64> Library::playlistSongIds (juce::int64 id)
{
    std::vector<juce::int64> ids;
    Statement q (db, "SELECT song_id FROM playlist_songs WHERE playlist_id = ? ORDER BY position");
    q.bind (1, id);
    while (q.step())
    {
        const auto songId = q.columnInt (0);
        if (contains (songId))
            ids.push_back (songId);
    }
    return ids;
}

std::vector<Song> Library::playlistSongs (juce::int64 id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    return songsWithIds (playlistSongIds (id));
}

// Replaces every row of the playlist inside one transaction, numbering positions from 0: ids {7,
// 3} become (id, 7, 0) and (id, 3, 1), and a repeated id gets a row per place. Any failed step
// returns false before the commit.
bool Library::storePlaylistSongs (juce::int64 id, const std::vector<juce::int64>& songIds)
{
    Transaction transaction (db);
    if (! transaction.begin())
        return false;

    if (! Statement (db, "DELETE FROM playlist_songs WHERE playlist_id = ?").bind (1, id).run())
        return false;

    Statement insert (db, "INSERT INTO playlist_songs (playlist_id, song_id, position) VALUES (?, ?, ?)");
    for (size_t position = 0; position < songIds.size(); ++position)
    {
        // Reset so the same insert can run again for the next position.
        insert.reset();
        if (! insert.bind (1, id).bind (2, songIds[position]).bind (3, (juce::int64) position).run())
            return false;
    }

    return transaction.commit();
}

void Library::editPlaylistSongs (juce::int64 id, std::function<void (std::vector<juce::int64>&)> edit)
{
    // The list is read when the edit is stored, so that an edit kept while the
    // database was busy is not undone by one made after it.
    writes.run ("a playlist's songs", [this, id, edit = std::move (edit)]
    {
        auto ids = playlistSongIds (id);
        edit (ids);
        return storePlaylistSongs (id, ids);
    });
    sendChangeMessage();
}

void Library::setPlaylistSongs (juce::int64 id, const std::vector<juce::int64>& songIds)
{
    JUCE_ASSERT_MESSAGE_THREAD
    editPlaylistSongs (id, [songIds] (std::vector<juce::int64>& ids) { ids = songIds; });
}

void Library::addToPlaylist (juce::int64 id, const std::vector<juce::int64>& songIds)
{
    JUCE_ASSERT_MESSAGE_THREAD
    editPlaylistSongs (id, [songIds] (std::vector<juce::int64>& ids) { ids.insert (ids.end(), songIds.begin(), songIds.end()); });
}

void Library::removeFromPlaylist (juce::int64 id, int index)
{
    JUCE_ASSERT_MESSAGE_THREAD
    editPlaylistSongs (id, [index] (std::vector<juce::int64>& ids)
    {
        // An index out of range leaves the list as it was, and that unchanged list is still
        // stored.
        if (index >= 0 && (size_t) index < ids.size())
            ids.erase (ids.begin() + index);
    });
}

void Library::movePlaylistEntry (juce::int64 id, int from, int to)
{
    JUCE_ASSERT_MESSAGE_THREAD
    editPlaylistSongs (id, [from, to] (std::vector<juce::int64>& ids)
    {
        if (from < 0 || (size_t) from >= ids.size())
            return;

        const auto moved = ids[(size_t) from];
        ids.erase (ids.begin() + from);
        // to counts in the list after the removal and is clamped to 0..size: for {a, b, c}, from 0
        // and to 2 erase a to {b, c} and insert it at 2, giving {b, c, a}; to 9 clamps to 2 with
        // the same result, and to -1 to 0.
        ids.insert (ids.begin() + std::clamp (to, 0, (int) ids.size()), moved);
    });
}

bool Library::exportM3U (juce::int64 id, const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    return replaceFileWithText (file, m3uText (playlistSongs (id)));
}

// A playlist named after the file is created even when no entry matches a song; entries without an
// exact path match are left out, and when two library songs share a path, emplace keeps the first.
juce::int64 Library::importM3U (const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<juce::int64> ids;
    const auto entries = m3uEntries (file);

    if (! entries.isEmpty())
    {
        std::unordered_map<juce::String, juce::int64> idByPath;
        idByPath.reserve (songs.size());
        for (const auto& s : songs)
            idByPath.emplace (s.path, s.id);

        // Exact (case-sensitive) match of the full path.
        for (const auto& entry : entries)
        {
            const auto it = idByPath.find (entry.getFullPathName());
            if (it != idByPath.end())
                ids.push_back (it->second);
        }
    }

    // 0 from createPlaylist means no playlist was made, and then no songs are set.
    const auto playlistId = createPlaylist (file.getFileNameWithoutExtension());
    if (playlistId != 0)
        setPlaylistSongs (playlistId, ids);
    return playlistId;
}
} // namespace zelvo

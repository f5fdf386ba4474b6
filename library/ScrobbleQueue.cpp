/*
 * Stores and reads the plays waiting to be sent, in the scrobble_queue table, through a Database
 * opened on the given file and owned here. Every method holds the one mutex while its statement
 * runs, so the player's adds and the sender's reads and deletes never use the connection at the
 * same moment. A sender reads a batch with oldest, sends it, then removes each entry by the id
 * that batch carried.
 */
#include "library/ScrobbleQueue.h"

#include "library/Database.h"
#include "library/Statement.h"

namespace zelvo
{
ScrobbleQueue::ScrobbleQueue (const juce::File& databaseFile) : db (std::make_unique<Database> (databaseFile)) {}

ScrobbleQueue::~ScrobbleQueue() = default;

bool ScrobbleQueue::add (const Entry& entry)
{
    const std::lock_guard<std::mutex> guard (lock);
    return Statement (*db, "INSERT INTO scrobble_queue (artist, track, album, album_artist, duration, timestamp) VALUES (?,?,?,?,?,?)")
        .bind (1, entry.artist).bind (2, entry.track).bind (3, entry.album).bind (4, entry.albumArtist)
        .bind (5, entry.duration).bind (6, entry.timestamp)
        .run();
}

std::vector<ScrobbleQueue::Entry> ScrobbleQueue::oldest (int limit)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Ascending id gives the oldest-first order the header promises; with 120 rows queued and a
    // limit of 50, the 50 lowest ids come back.
    Statement select (*db, "SELECT id, artist, track, album, album_artist, duration, timestamp FROM scrobble_queue ORDER BY id LIMIT ?");
    select.bind (1, limit);
    std::vector<Entry> entries;
    while (select.step())
        entries.push_back ({ select.columnInt (0), select.columnText (1), select.columnText (2), select.columnText (3),
                             select.columnText (4), select.columnInt (5), select.columnInt (6) });
    return entries;
}

bool ScrobbleQueue::remove (juce::int64 id)
{
    const std::lock_guard<std::mutex> guard (lock);
    return Statement (*db, "DELETE FROM scrobble_queue WHERE id = ?").bind (1, id).run();
}

bool ScrobbleQueue::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    return db->exec ("DELETE FROM scrobble_queue");
}

int ScrobbleQueue::size()
{
    const std::lock_guard<std::mutex> guard (lock);
    Statement count (*db, "SELECT COUNT(*) FROM scrobble_queue");
    // When the count query yields no row, the size reads as 0.
    return count.step() ? (int) count.columnInt (0) : 0;
}
} // namespace zelvo

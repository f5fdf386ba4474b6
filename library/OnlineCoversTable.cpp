/*
 * Keeps the outcome of each song's online cover lookup in the online_covers table, every store
 * written with INSERT OR REPLACE. nextToLookUp walks songs in id order: the caller passes the last
 * id it handled to get the next, and rows with status none come back only once checked before the
 * retry time, while any other status keeps the song out.
 */
#include "library/OnlineCoversTable.h"

#include "library/Statement.h"

namespace zelvo
{
std::optional<OnlineCoversTable::SongToLookUp> OnlineCoversTable::nextToLookUp (juce::int64 afterId, juce::int64 retryBeforeMs)
{
    // The LEFT JOIN gives songs without a row a NULL song_id, so they are picked; a none row
    // checked exactly at retryBeforeMs is not, since the comparison is strict.
    Statement select (db, "SELECT s.id, s.artist, s.title, s.duration, s.path FROM songs s "
                          "LEFT JOIN online_covers oc ON oc.song_id = s.id "
                          "WHERE s.id > ? AND s.has_artwork = 0 AND s.artist != '' "
                          "AND (oc.song_id IS NULL OR (oc.status = 'none' AND oc.checked_at < ?)) "
                          "ORDER BY s.id LIMIT 1");
    select.bind (1, afterId).bind (2, retryBeforeMs);
    if (! select.step())
        return std::nullopt;
    // Columns are read in the struct's field order, so path (column 4) comes before duration
    // (column 3).
    return SongToLookUp { select.columnInt (0), select.columnText (1), select.columnText (2), select.columnText (4),
                          select.columnDouble (3) };
}

bool OnlineCoversTable::storeCover (juce::int64 songId, const juce::String& status, const juce::String& source,
                                    const juce::String& url, juce::int64 checkedAtMs)
{
    return Statement (db, "INSERT OR REPLACE INTO online_covers (song_id, status, source, url, checked_at) VALUES (?, ?, ?, ?, ?)")
        .bind (1, songId).bind (2, status).bind (3, source).bind (4, url).bind (5, checkedAtMs)
        .run();
}

bool OnlineCoversTable::storeNone (juce::int64 songId, juce::int64 checkedAtMs)
{
    // storeNone and storeRemoved leave source and url out of the insert, so those columns are not
    // filled from any argument.
    return Statement (db, "INSERT OR REPLACE INTO online_covers (song_id, status, checked_at) VALUES (?, 'none', ?)")
        .bind (1, songId).bind (2, checkedAtMs)
        .run();
}

bool OnlineCoversTable::storeRemoved (juce::int64 songId, juce::int64 checkedAtMs)
{
    return Statement (db, "INSERT OR REPLACE INTO online_covers (song_id, status, checked_at) VALUES (?, 'removed', ?)")
        .bind (1, songId).bind (2, checkedAtMs)
        .run();
}

juce::String OnlineCoversTable::status (juce::int64 songId)
{
    Statement select (db, "SELECT status FROM online_covers WHERE song_id = ?");
    select.bind (1, songId);
    // An empty string both when the song has no row and when its status column is empty.
    return select.step() ? select.columnText (0) : juce::String();
}
} // namespace zelvo

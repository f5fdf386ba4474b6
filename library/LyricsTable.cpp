/*
 * Reads and writes a song's lyrics row through the connection given at construction: find returns
 * the source and text, or nothing when the song has no row, and store writes all five columns with
 * INSERT OR REPLACE, synced as 1 or 0.
 */
#include "library/LyricsTable.h"

#include "library/Statement.h"

namespace zelvo
{
std::optional<LyricsTable::Stored> LyricsTable::find (juce::int64 songId)
{
    Statement select (db, "SELECT source, text FROM lyrics WHERE song_id = ?");
    select.bind (1, songId);
    if (! select.step())
        return std::nullopt;
    return Stored { select.columnText (0), select.columnText (1) };
}

bool LyricsTable::store (juce::int64 songId, const juce::String& source, bool synced, const juce::String& text, juce::int64 fetchedAtMs)
{
    return Statement (db, "INSERT OR REPLACE INTO lyrics (song_id, source, synced, text, fetched_at) VALUES (?,?,?,?,?)")
        .bind (1, songId)
        .bind (2, source)
        .bind (3, synced ? 1 : 0)
        .bind (4, text)
        .bind (5, fetchedAtMs)
        .run();
}
} // namespace zelvo

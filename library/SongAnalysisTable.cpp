/*
 * Queries and updates the song_analysis table on the caller's Database connection. An analyser
 * walks the library with nextDue, passing the last id it handled, checks isCurrent before storing,
 * and writes one row per song with store. forget deletes rows so those songs come due again.
 */
#include "library/SongAnalysisTable.h"

#include "library/Database.h"
#include "library/Statement.h"

namespace zelvo
{
std::optional<SongAnalysisTable::Due> SongAnalysisTable::nextDue (juce::int64 afterId, int version)
{
    // The left join keeps songs that have no analysis row, whose a.song_id is NULL. A row also
    // counts as due when the file time changed since it was analysed or its version is below the
    // one asked. For example, with afterId 40 and version 3, song 41 is returned if version 2
    // analysed it.
    Statement next (db, "SELECT s.id, s.path, s.file_mtime FROM songs s "
                        "LEFT JOIN song_analysis a ON a.song_id = s.id "
                        "WHERE s.id > ? AND (a.song_id IS NULL OR a.analysed_mtime != s.file_mtime OR a.version < ?) "
                        "ORDER BY s.id LIMIT 1");
    next.bind (1, afterId).bind (2, version);
    if (! next.step())
        return std::nullopt;
    return Due { next.columnInt (0), next.columnText (1), next.columnInt (2) };
}

bool SongAnalysisTable::isCurrent (juce::int64 songId, juce::int64 fileMtime, int version)
{
    Statement current (db, "SELECT 1 FROM song_analysis WHERE song_id = ? AND analysed_mtime = ? AND version >= ?");
    current.bind (1, songId).bind (2, fileMtime).bind (3, version);
    return current.step();
}

bool SongAnalysisTable::store (juce::int64 songId, std::optional<double> bpm, const std::optional<Key>& key,
                               juce::int64 fileMtime, int version)
{
    Statement insert (db, "INSERT OR REPLACE INTO song_analysis "
                          "(song_id, bpm, key_root, key_scale, key_confidence, analysed_mtime, version) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind (1, songId);
    // An absent tempo or key is written as NULL, so a song with nothing found still gets a row and
    // stops being due.
    if (bpm)
        insert.bind (2, *bpm);
    else
        insert.bindNull (2);
    if (key)
        insert.bind (3, key->root).bind (4, key->scale).bind (5, key->confidence);
    else
        insert.bindNull (3).bindNull (4).bindNull (5);
    insert.bind (6, fileMtime).bind (7, version);
    return insert.run();
}

void SongAnalysisTable::forget (const std::vector<juce::int64>& songIds)
{
    Statement forget (db, "DELETE FROM song_analysis WHERE song_id = ?");
    for (const auto id : songIds)
    {
        // One prepared statement serves every id; reset readies it before the next id is bound.
        forget.reset();
        forget.bind (1, id);
        forget.run();
    }
}
} // namespace zelvo

/*
 * Reads and writes the song_loudness table on the caller's Database connection. Each row is tied
 * to the file time its measurement came from. current returns figures only while that time matches
 * the song's file time, so a changed file reads as unmeasured until it is measured again.
 */
#include "library/SongLoudnessTable.h"

#include "library/Database.h"
#include "library/Statement.h"

namespace zelvo
{
std::optional<SongLoudnessTable::Due> SongLoudnessTable::nextDue (juce::int64 afterId)
{
    Statement next (db, "SELECT s.id, s.path, s.file_mtime FROM songs s "
                        "LEFT JOIN song_loudness l ON l.song_id = s.id "
                        "WHERE s.id > ? AND (l.song_id IS NULL OR l.measured_mtime != s.file_mtime) "
                        "ORDER BY s.id LIMIT 1");
    next.bind (1, afterId);
    if (! next.step())
        return std::nullopt;
    return Due { next.columnInt (0), next.columnText (1), next.columnInt (2) };
}

bool SongLoudnessTable::store (juce::int64 songId, const Figures& figures, juce::int64 fileMtime)
{
    Statement insert (db, "INSERT OR REPLACE INTO song_loudness "
                          "(song_id, integrated, loudness_range, true_peak, gating_blocks, measured_mtime) "
                          "VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind (1, songId).bind (2, figures.integrated).bind (3, figures.range).bind (4, figures.truePeak);
    if (figures.gatingBlocks.isEmpty())
        insert.bindNull (5);
    else
        insert.bind (5, figures.gatingBlocks);
    insert.bind (6, fileMtime);
    return insert.run();
}

std::optional<SongLoudnessTable::Figures> SongLoudnessTable::current (juce::int64 songId)
{
    // The single-song form runs the list form with one id; the list holds one entry per id, so
    // front always exists.
    return current (std::vector<juce::int64> { songId }).front();
}

std::vector<std::optional<SongLoudnessTable::Figures>> SongLoudnessTable::current (const std::vector<juce::int64>& songIds)
{
    // Joining songs compares the stored time with the song's current file time, so a stale row is
    // passed over as if absent.
    Statement query (db, "SELECT l.integrated, l.loudness_range, l.true_peak, l.gating_blocks "
                         "FROM song_loudness l JOIN songs s ON s.id = l.song_id "
                         "WHERE l.song_id = ? AND l.measured_mtime = s.file_mtime");
    std::vector<std::optional<Figures>> figures;
    figures.reserve (songIds.size());
    for (const auto id : songIds)
    {
        // One prepared statement serves every id; reset readies it before the next id is bound.
        query.reset();
        query.bind (1, id);
        if (! query.step())
        {
            // An id with no current row gets an empty optional, keeping the results aligned with
            // the ids given.
            figures.emplace_back();
            continue;
        }
        figures.push_back (Figures { query.columnOptionalDouble (0), query.columnOptionalDouble (1),
                                     query.columnOptionalDouble (2), query.columnBlob (3) });
    }
    return figures;
}
} // namespace zelvo

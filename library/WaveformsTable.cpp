/*
 * Reads and writes a song's stored waveform keyed by song id and file modification time, preparing
 * a fresh statement on the shared database for each call.
 */
#include "library/WaveformsTable.h"

#include "library/Database.h"
#include "library/Statement.h"

namespace zelvo
{
std::optional<juce::MemoryBlock> WaveformsTable::find (juce::int64 songId, juce::int64 fileMtime)
{
    Statement query (db, "SELECT peaks FROM waveforms WHERE song_id = ? AND file_mtime = ?");
    query.bind (1, songId).bind (2, fileMtime);
    // A changed mtime matches no row, so a stale waveform reads as none, the same as a missing
    // one.
    if (! query.step())
        return std::nullopt;
    return query.columnBlob (0);
}

bool WaveformsTable::store (juce::int64 songId, juce::int64 fileMtime, const juce::MemoryBlock& stored)
{
    Statement insert (db, "INSERT OR REPLACE INTO waveforms (song_id, file_mtime, peaks) VALUES (?, ?, ?)");
    insert.bind (1, songId).bind (2, fileMtime).bind (3, stored);
    return insert.run();
}
} // namespace zelvo

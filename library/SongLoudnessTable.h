#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace zelvo
{
class Database;

/** The song_loudness table: each song's measured loudness, with the file
    time it was measured from. One per connection and thread. */
class SongLoudnessTable
{
public:
    explicit SongLoudnessTable (Database& database) : db (database) {}

    /** A song's figures; all none when the song was measured and gave
        nothing (silence, or audio that could not be decoded). */
    struct Figures
    {
        std::optional<double> integrated;  // LUFS
        std::optional<double> range;       // LU
        std::optional<double> truePeak;    // dBTP
        juce::MemoryBlock gatingBlocks;    // the stored form of its gating histogram
    };

    struct Due
    {
        juce::int64 songId = 0;
        juce::String path;
        juce::int64 fileMtime = 0;
    };

    /** The first song after `afterId` never measured, or measured from an
        older file. */
    std::optional<Due> nextDue (juce::int64 afterId);

    /** Replaces the song's row. True when it was written. */
    bool store (juce::int64 songId, const Figures& figures, juce::int64 fileMtime);

    /** The song's figures if it was measured from the file as it is now. */
    std::optional<Figures> current (juce::int64 songId);

    /** The current figures of each song, in their order; none for a song not
        measured (or measured from an older file). */
    std::vector<std::optional<Figures>> current (const std::vector<juce::int64>& songIds);

private:
    Database& db;
};
} // namespace zelvo

#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace zelvo
{
class Database;

/** The song_analysis table: each song's tempo and key, with the file time
    and the version of the analysis they came from. One per connection and
    thread. */
class SongAnalysisTable
{
public:
    explicit SongAnalysisTable (Database& database) : db (database) {}

    struct Due
    {
        juce::int64 songId = 0;
        juce::String path;
        juce::int64 fileMtime = 0;
    };

    /** The first song after `afterId` never analysed, analysed from an older
        file, or by a version older than `version`. */
    std::optional<Due> nextDue (juce::int64 afterId, int version);

    /** Whether the song was analysed from the file as it is now by
        `version` or later. */
    bool isCurrent (juce::int64 songId, juce::int64 fileMtime, int version);

    struct Key
    {
        juce::String root, scale;
        double confidence = 0.0;
    };

    /** Replaces the song's row; an absent tempo or key is stored as none
        found. True when it was written. */
    bool store (juce::int64 songId, std::optional<double> bpm, const std::optional<Key>& key,
                juce::int64 fileMtime, int version);

    /** Forgets the songs' analysis, so that it is made again. */
    void forget (const std::vector<juce::int64>& songIds);

private:
    Database& db;
};
} // namespace zelvo

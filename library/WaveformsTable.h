#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
class Database;

/** The waveforms table: each song's waveform as computed from the file as it
    was at `file_mtime`, in the waveform's own stored form. One per
    connection and thread. */
class WaveformsTable
{
public:
    explicit WaveformsTable (Database& database) : db (database) {}

    /** The stored form, when one was computed from the file as it is now. */
    std::optional<juce::MemoryBlock> find (juce::int64 songId, juce::int64 fileMtime);
    /** Replaces the song's waveform; true when it was written. */
    bool store (juce::int64 songId, juce::int64 fileMtime, const juce::MemoryBlock& stored);

private:
    Database& db;
};
} // namespace zelvo

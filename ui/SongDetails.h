#pragma once

#include "library/Song.h"
#include "library/SongLoudnessTable.h"
#include "playback/LoudnessLevelling.h"

#include <optional>

#include <vector>

namespace zelvo
{
/** The label and value rows the song information page lists for a song. */
struct SongDetail
{
    juce::String label;
    juce::String value;
};

std::vector<SongDetail> songDetails (const Song& song);

/** The rows of a song's loudness: its measured figures (none until the
    analysis has measured it) and the gain it plays at. */
std::vector<SongDetail> loudnessDetails (const std::optional<SongLoudnessTable::Figures>& figures,
                                         const LoudnessLevelling::Gain& gain, bool levellingOn);
} // namespace zelvo

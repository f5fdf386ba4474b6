#pragma once

#include "library/Song.h"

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
} // namespace zelvo

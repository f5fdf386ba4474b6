#pragma once

#include "online/CoverCandidate.h"

#include <functional>

namespace zelvo
{
/** Searches Deezer and the iTunes Search service for a song's cover and
    ranks what they found (coverMatching). Blocking; for the cover finder's thread. */
namespace coverSearch
{
CoverSearchResult search (const juce::String& artist, const juce::String& title, double lengthSeconds,
                          const std::function<bool()>& shouldStop = {});

/** Downloads a cover image: the large one, else the thumbnail. Empty when neither came. */
juce::MemoryBlock downloadCover (const CoverCandidate& candidate, int timeoutMs, const std::function<bool()>& shouldStop = {});
} // namespace coverSearch
} // namespace zelvo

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

/** The candidates of a Deezer search reply, in its order. False (the reply
    is unusable) when it is not an object or carries an error. Candidates
    without a large image at a web address are left out. */
bool readDeezer (const juce::var& reply, std::vector<CoverCandidate>& into);
/** The same for an iTunes Search reply; image addresses come from the 100-pixel one. */
bool readITunes (const juce::var& reply, std::vector<CoverCandidate>& into);

/** Downloads a cover image: the large one, else the thumbnail. Empty when neither came. */
juce::MemoryBlock downloadCover (const CoverCandidate& candidate, int timeoutMs, const std::function<bool()>& shouldStop = {});
} // namespace coverSearch
} // namespace zelvo

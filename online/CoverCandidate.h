#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvo
{
/** One cover found by a service for a song. */
struct CoverCandidate
{
    juce::String service; // "Deezer" or "iTunes"
    juce::String artist, title, album; // as the service spells them
    juce::String imageUrl;     // the large image
    juce::String thumbnailUrl; // a small one
    double duration = 0.0;     // seconds
    double score = 0.0;
    bool exact = false; // artist, title and version all match
};

/** What a search found, best first; `complete` is false when a service gave no usable answer. */
struct CoverSearchResult
{
    std::vector<CoverCandidate> candidates;
    bool complete = true;
};
} // namespace zelvo

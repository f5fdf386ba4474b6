#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace zelvo
{
struct MusicBrainzTrack
{
    juce::String title;
    juce::String artist;  // joined artist credit
    double length = 0.0;  // seconds; 0 when unknown
};

/** One release a disc belongs to, with one track per audio track of the disc. */
struct MusicBrainzRelease
{
    juce::String id;
    juce::String title;
    juce::String artist;
    juce::String date;
    juce::String country;
    int discPosition = 1;
    int discCount = 1;
    bool hasFrontCover = false;
    std::vector<MusicBrainzTrack> tracks;

    /** "Title - Artist (1998, GB, disc 1 of 2)"; the part in parentheses only with details. */
    juce::String displayLabel() const;
};

struct MusicBrainzResult
{
    std::vector<MusicBrainzRelease> releases;
    bool reached = true; // false when the service could not be reached or failed unexpectedly
    bool byDiscId = true; // false when found by the track lengths
};
} // namespace zelvo

#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvo
{
/** A track Last.fm finds similar to another. */
struct LastFmSimilarTrack
{
    juce::String artist;
    juce::String title;
    double match = 0.0; // as the service gives it
};

/** Reading Last.fm's JSON replies. */
namespace lastFmReplies
{
/** The tracks of a track.getSimilar reply, in its order. */
std::vector<LastFmSimilarTrack> readSimilarTracks (const juce::var& reply);
/** The reply's error code; 0 when it carries none. */
int errorCode (const juce::var& reply);
} // namespace lastFmReplies
} // namespace zelvo

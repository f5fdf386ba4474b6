#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Writes interleaved float frames into a reader's destination channels
    (float data behind JUCE's int pointers), starting at `destOffset`.
    Destination channel k takes source channel min(k, sourceChannels - 1), so
    a mono source fills every destination channel; null channels are skipped. */
void writeInterleavedFrames (int* const* destChannels, int numDestChannels, int destOffset,
                             const float* interleaved, int sourceChannels, int numFrames);

/** Zeroes `numFrames` frames of every non-null destination channel. */
void clearFrames (int* const* destChannels, int numDestChannels, int destOffset, int numFrames);
} // namespace zelvo

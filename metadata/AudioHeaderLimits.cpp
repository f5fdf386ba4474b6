/*
 * Plain arithmetic on a header's values, with no state; callers compare what a header claims
 * against these bounds.
 */
#include "metadata/AudioHeaderLimits.h"

#include <cmath>
#include <limits>

namespace zelvo
{
bool AudioHeaderLimits::isPlausible (int channels, double sampleRate) noexcept
{
    return channels >= 1 && channels <= maxChannels && sampleRate >= minSampleRate && sampleRate <= maxSampleRate;
}

juce::int64 AudioHeaderLimits::maxFrames (juce::int64 fileBytes, double sampleRate, double lowestBitsPerSecond) noexcept
{
    // Writing !(x > 0) also turns NaN away, which x <= 0 would let through.
    if (fileBytes <= 0 || ! (sampleRate > 0.0) || ! (lowestBitsPerSecond > 0.0))
        return 0;

    // Long double keeps the exact PCM case exact: bytes * 8 / (bits per frame).
    const auto frames = std::floor ((long double) fileBytes * 8.0L * (long double) sampleRate
                                    / (long double) lowestBitsPerSecond);
    // For 1 MB of 16-bit stereo at 44.1 kHz, 8,388,608 bits times 44100, over 1,411,200 bit/s, is
    // exactly 262,144 frames. A count past int64 is clamped before the cast.
    if (frames >= (long double) std::numeric_limits<juce::int64>::max())
        return std::numeric_limits<juce::int64>::max();
    return (juce::int64) frames;
}

double AudioHeaderLimits::maxSeconds (juce::int64 fileBytes, double lowestBitsPerSecond) noexcept
{
    if (fileBytes <= 0 || ! (lowestBitsPerSecond > 0.0))
        return 0.0;
    return (double) fileBytes * 8.0 / lowestBitsPerSecond;
}
} // namespace zelvo

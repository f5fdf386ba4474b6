#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zelvo::test
{
/** A sine of `frequency` Hz at `amplitude` on every channel, for songs the
    tests write and measurements they make of what was played. */
juce::AudioBuffer<float> sineTone (double frequency, double seconds, double sampleRate, float amplitude = 0.3f,
                                   int channels = 2);
} // namespace zelvo::test

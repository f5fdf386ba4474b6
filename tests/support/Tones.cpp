/*
 * Generates test signals: sineTone writes the same sine, of the given frequency, amplitude and
 * length, into every channel.
 */
#include "support/Tones.h"

#include <cmath>

namespace zelvo::test
{
juce::AudioBuffer<float> sineTone (double frequency, double seconds, double sampleRate, float amplitude, int channels)
{
    // The length in samples is rounded: 0.5 s at 44100 Hz gives 22050.
    const int frames = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> audio (channels, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, value);
    }
    return audio;
}
} // namespace zelvo::test

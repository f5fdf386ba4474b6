/*
 * Converts float audio to interleaved 16-bit samples, and builds a test tone by filling a float
 * buffer and passing it through the same conversion.
 */
#include "support/Pcm16.h"

#include <cmath>

namespace zelvo::test
{
Pcm16 toPcm16 (const juce::AudioBuffer<float>& buffer, int sampleRate)
{
    Pcm16 pcm;
    pcm.channels = buffer.getNumChannels();
    pcm.sampleRate = sampleRate;
    pcm.interleaved.reserve ((size_t) buffer.getNumSamples() * (size_t) pcm.channels);
    // Samples scale by 32768 and clamp, so 0.5 becomes 16384, -1.0 becomes -32768 and 1.0 clamps
    // to 32767.
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        for (int c = 0; c < pcm.channels; ++c)
            pcm.interleaved.push_back ((juce::int16) juce::jlimit (-32768L, 32767L, std::lround (buffer.getSample (c, n) * 32768.0f)));
    return pcm;
}

Pcm16 tonePcm16 (int channels, double seconds, int sampleRate)
{
    // The length is seconds times rate rounded, e.g. 1.5 s at 44100 Hz gives 66150 frames, and
    // every channel gets the same sample.
    juce::AudioBuffer<float> buffer (channels, (int) std::lround (seconds * sampleRate));
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, n, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * n / sampleRate));
    return toPcm16 (buffer, sampleRate);
}
} // namespace zelvo::test

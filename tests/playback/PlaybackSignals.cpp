/*
 * Builds repeatable test signals as JUCE audio buffers and measures what a playback test captured.
 * The measurements find where sound starts and stops, how loud a tone or stretch is, how long a
 * gap lasts, and at what offset a captured buffer lines up with the signal that was played. The
 * generators return whole new buffers. The measurements read one channel at a time and leave the
 * buffer unchanged.
 */
#include "PlaybackSignals.h"

#include "SignalMeasure.h"
#include "support/Tones.h"

#include <algorithm>
#include <cmath>

namespace zelvo::test
{
namespace signals
{
juce::AudioBuffer<float> tone (double frequency, float amplitude, double seconds, double sampleRate, int channels)
{
    return sineTone (frequency, seconds, sampleRate, amplitude, channels);
}

juce::AudioBuffer<float> stereoTones (double leftHz, double rightHz, float amplitude, double seconds, double sampleRate)
{
    // Both channels start with the left tone. Channel 1 is then overwritten with a one-channel
    // right tone of the same length.
    auto audio = tone (leftHz, amplitude, seconds, sampleRate, 2);
    const auto right = tone (rightHz, amplitude, seconds, sampleRate, 1);
    audio.copyFrom (1, 0, right, 0, 0, audio.getNumSamples());
    return audio;
}

juce::AudioBuffer<float> randomTones (juce::int64 seed, double seconds, double sampleRate, int channels)
{
    constexpr int partials = 24;
    juce::Random random (seed);
    // Length rounds to the nearest frame; for example, 0.5 s at 44100 Hz gives 22050 frames.
    const int frames = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> audio (channels, frames);
    // Cleared because each partial is added on top of what the buffer already holds.
    audio.clear();

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = audio.getWritePointer (ch);
        // Draws continue from one generator across channels, so each channel differs, yet the same
        // seed repeats the whole buffer.
        for (int p = 0; p < partials; ++p)
        {
            // pow(80, u) for u in [0, 1) spreads frequencies evenly on a log scale from 100 Hz up
            // to 8 kHz.
            const double frequency = 100.0 * std::pow (80.0, random.nextDouble()); // 100 Hz ... 8 kHz
            const double phase = random.nextDouble() * juce::MathConstants<double>::twoPi;
            const double step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
            // Each partial peaks at 0.6 / 24 = 0.025, so the sum of all 24 never exceeds 0.6 in
            // magnitude.
            for (int i = 0; i < frames; ++i)
                data[i] += (float) (0.6 / partials * std::sin (phase + step * i));
        }
    }
    return audio;
}

juce::AudioBuffer<float> constant (float value, double seconds, double sampleRate, int channels)
{
    juce::AudioBuffer<float> audio (channels, (int) std::lround (seconds * sampleRate));
    for (int ch = 0; ch < channels; ++ch)
        std::fill_n (audio.getWritePointer (ch), audio.getNumSamples(), value);
    return audio;
}

int firstAbove (const juce::AudioBuffer<float>& audio, int channel, float threshold, int from)
{
    const auto* data = audio.getReadPointer (channel);
    // A negative `from` starts the search at sample 0.
    for (int i = juce::jmax (0, from); i < audio.getNumSamples(); ++i)
        if (std::abs (data[i]) > threshold)
            return i;
    return -1;
}

int lastAbove (const juce::AudioBuffer<float>& audio, int channel, float threshold)
{
    const auto* data = audio.getReadPointer (channel);
    // Scans backwards, so the first hit is the last loud sample.
    for (int i = audio.getNumSamples(); --i >= 0;)
        if (std::abs (data[i]) > threshold)
            return i;
    return -1;
}

double toneAmplitude (const juce::AudioBuffer<float>& audio, int channel, int start, int length,
                      double frequency, double sampleRate)
{
    const auto* data = audio.getReadPointer (channel, start);
    // Copies the stretch into a vector, so start + length must lie inside the channel.
    return amplitudeAt (std::vector<float> (data, data + length), frequency, sampleRate);
}

int longestSilence (const juce::AudioBuffer<float>& audio, int channel, int from, int to)
{
    int longest = 0, run = 0;
    for (int i = from; i < to; ++i)
    {
        // 1.0e-3 is -60 dB. Any louder sample resets the run; for example, 5 quiet, 1 loud and 3
        // quiet samples give 5.
        run = std::abs (audio.getSample (channel, i)) < 1.0e-3f ? run + 1 : 0;
        longest = std::max (longest, run);
    }
    return longest;
}

float peak (const juce::AudioBuffer<float>& audio, int channel, int start, int length)
{
    return audio.getMagnitude (channel, start, length);
}

Match bestMatch (const juce::AudioBuffer<float>& audio, int channel, int firstOffset, int lastOffset,
                 const juce::AudioBuffer<float>& reference, int referenceChannel, int referenceStart, int length)
{
    const auto* ref = reference.getReadPointer (referenceChannel, referenceStart);
    double refEnergy = 0.0;
    for (int i = 0; i < length; ++i)
        refEnergy += (double) ref[i] * ref[i];

    Match best;
    const auto* data = audio.getReadPointer (channel);
    firstOffset = juce::jmax (0, firstOffset);
    // Keeps every compared window inside the buffer. If `length` exceeds the buffer, no offset is
    // tried and the default Match is returned.
    lastOffset = juce::jmin (lastOffset, audio.getNumSamples() - length);

    for (int offset = firstOffset; offset <= lastOffset; ++offset)
    {
        double product = 0.0, energy = 0.0;
        for (int i = 0; i < length; ++i)
        {
            product += (double) data[offset + i] * ref[i];
            energy += (double) data[offset + i] * data[offset + i];
        }

        // Offsets where either stretch is silent are skipped, since normalising would divide by
        // zero. A search over silence only returns offset -1.
        if (energy > 0.0 && refEnergy > 0.0)
        {
            const double correlation = product / std::sqrt (energy * refEnergy);
            // A strictly greater score is needed to replace the best, so the earliest of equal
            // scores wins and a negative correlation never beats the starting 0.
            if (correlation > best.correlation)
                best = { offset, correlation };
        }
    }
    return best;
}
} // namespace signals
} // namespace zelvo::test

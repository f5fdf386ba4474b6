#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zelvo::test
{
/** Signals for playback tests and the measurements made on what a device
    played. Channel arguments are buffer channel indices. */
namespace signals
{
    /** A sine of `frequency` Hz at `amplitude` on every channel. */
    juce::AudioBuffer<float> tone (double frequency, float amplitude, double seconds, double sampleRate, int channels = 2);

    /** A different tone on each channel of a stereo buffer. */
    juce::AudioBuffer<float> stereoTones (double leftHz, double rightHz, float amplitude, double seconds, double sampleRate);

    /** Every channel a different sum of random sines between 100 Hz and 8 kHz:
        no period, so it matches itself at one offset only. */
    juce::AudioBuffer<float> randomTones (juce::int64 seed, double seconds, double sampleRate, int channels = 2);

    /** A buffer holding `value` in every sample. */
    juce::AudioBuffer<float> constant (float value, double seconds, double sampleRate, int channels = 2);

    /** Index of the first sample at or after `from` whose magnitude exceeds
        `threshold`; -1 when there is none. */
    int firstAbove (const juce::AudioBuffer<float>& audio, int channel, float threshold = 0.0f, int from = 0);

    /** Index of the last sample whose magnitude exceeds `threshold`; -1 when none. */
    int lastAbove (const juce::AudioBuffer<float>& audio, int channel, float threshold = 0.0f);

    /** Amplitude of the `frequency` component in a stretch of a channel. */
    double toneAmplitude (const juce::AudioBuffer<float>& audio, int channel, int start, int length,
                          double frequency, double sampleRate);

    /** The longest run of samples below -60 dB in [from, to) of a channel:
        a gap, where the music should go on. */
    int longestSilence (const juce::AudioBuffer<float>& audio, int channel, int from, int to);

    /** Largest magnitude in a stretch of a channel. */
    float peak (const juce::AudioBuffer<float>& audio, int channel, int start, int length);

    struct Match
    {
        int offset = -1;          // where in `audio` the reference stretch starts
        double correlation = 0.0; // normalised, -1 ... 1
    };

    /** The offset in [firstOffset, lastOffset] at which `audio` best matches
        `length` samples of `reference` from `referenceStart`. */
    Match bestMatch (const juce::AudioBuffer<float>& audio, int channel, int firstOffset, int lastOffset,
                     const juce::AudioBuffer<float>& reference, int referenceChannel, int referenceStart, int length);
} // namespace signals
} // namespace zelvo::test

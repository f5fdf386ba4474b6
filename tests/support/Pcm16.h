#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace zelvo::test
{
/** 16-bit PCM for the tests' own lossless writers: `interleaved` holds
    `channels` samples per frame. */
struct Pcm16
{
    std::vector<juce::int16> interleaved;
    int channels = 2;
    int sampleRate = 44100;

    juce::int64 frames() const { return channels > 0 ? (juce::int64) interleaved.size() / channels : 0; }
};

/** `buffer` rounded to 16-bit samples, as a 16-bit encoder would take it. */
Pcm16 toPcm16 (const juce::AudioBuffer<float>& buffer, int sampleRate);

/** A 440 Hz tone at half the full scale on every channel. */
Pcm16 tonePcm16 (int channels, double seconds, int sampleRate = 44100);
} // namespace zelvo::test

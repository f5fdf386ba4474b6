#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace zelvo::test
{
/** What an APEv2 tag written by the tests holds; empty fields are left out. */
struct ApeTagContent
{
    juce::String title, artist, album, year, track, genre;
    juce::MemoryBlock cover; // stored as "Cover Art (Front)" when not empty
};

/** 16-bit PCM for the lossless writers: `interleaved` holds `channels`
    samples per frame. */
struct Pcm16
{
    std::vector<juce::int16> interleaved;
    int channels = 2;
    int sampleRate = 44100;

    juce::int64 frames() const { return channels > 0 ? (juce::int64) interleaved.size() / channels : 0; }
};

/** `buffer` rounded to 16-bit samples, as a 16-bit encoder would take it. */
Pcm16 toPcm16 (const juce::AudioBuffer<float>& buffer, int sampleRate);

/** Writes a Monkey's Audio file (file version 3.99, the "fast" level: the
    adaptive predictor and the range coder, no long filters), mono or stereo,
    16-bit, since no Debian tool encodes the format. Frames hold
    `blocksPerFrame` frames of audio each, the last one the rest. An APEv2
    tag follows the audio when `tag` is given. */
bool writeApe (const juce::File& file, const Pcm16& pcm, const ApeTagContent* tag = nullptr,
               int blocksPerFrame = 73728);

/** The bytes of an APEv2 tag (header, items, footer) holding `tag`. */
juce::MemoryBlock apeTag (const ApeTagContent& tag);
} // namespace zelvo::test

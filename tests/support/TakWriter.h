#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace zelvo::test
{
/** Small TAK files for the tests, since no TAK encoder runs here: 16-bit
    audio in the layout FFmpeg's demuxer and decoder read ("tBaK", metadata
    blocks each closed by a CRC-24, frames opened by the 0xA0FF sync word).
    Each channel of a frame is coded as its first sample and the differences
    that follow, in the narrowest plain residue code that holds them; no
    prediction and no channel decorrelation. A last frame shorter than the
    others carries its own count; one of fewer than 16 samples stores them raw. */
struct TakContent
{
    juce::AudioBuffer<float> audio;  // 16-bit values (n / 32768), one or two channels
    int sampleRate = 44100;
    int frameSizeCode = 0;           // 0: 94 ms frames (4134 samples at 44.1 kHz)
    int infoEvery = 1;               // frames between those that repeat the stream info; the first always has it
    juce::int64 claimedSamples = -1; // what the stream info says; -1 for the real count
    int claimedChannels = 0;         // what the stream info says; 0 for the real count
    juce::MemoryBlock tail;          // bytes after the last frame: an APEv2 tag
};

juce::MemoryBlock takBytes (const TakContent& content);
bool writeTak (const juce::File& file, const TakContent& content);

/** Samples per frame of `frameSizeCode` at `sampleRate`, as the decoder counts them. */
int takFrameSamples (int sampleRate, int frameSizeCode);

/** An APEv2 tag with a header and a footer, holding `texts` (key, value) as
    UTF-8 items and, when `frontCover` holds an image, a "Cover Art (Front)"
    binary item named cover.jpg. */
juce::MemoryBlock apeTag (const std::vector<std::pair<juce::String, juce::String>>& texts,
                          const juce::MemoryBlock& frontCover = {});
} // namespace zelvo::test

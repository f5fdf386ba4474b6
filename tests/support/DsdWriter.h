#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zelvo::test
{
/** Small DSD files for the tests, written from the published layouts of
    Sony's DSF and Philips' DSDIFF, since no Debian tool encodes DSD. The
    audio is `signal` (channel, time in seconds), at most 0.5 in size, made
    one-bit at 2.8224 MHz (DSD64) by a second-order sigma-delta modulator. */
struct DsdContent
{
    static constexpr int rate = 64 * 44100;

    std::function<double (int channel, double seconds)> signal;
    int channels = 2;
    juce::int64 samplesPerChannel = rate / 4;
    juce::MemoryBlock id3v2; // the tag to store; none when empty
};

bool writeDsf (const juce::File& file, const DsdContent& content);

/** DSDIFF keeps whole bytes per channel: the samples are rounded up to a multiple of 8. */
bool writeDff (const juce::File& file, const DsdContent& content);

/** An ID3v2.3 tag with the usual text frames (title, artist, album, year,
    track, genre) and, when `picture` holds an image, a front cover. */
juce::MemoryBlock id3v2Tag (const juce::String& title, const juce::String& artist, const juce::String& album,
                            const juce::String& year, const juce::String& track, const juce::String& genre,
                            const juce::MemoryBlock& picture = {}, const juce::String& pictureMimeType = {});

/** A 440 Hz tone at half the full scale, on every channel. */
double dsdTone (int channel, double seconds);
} // namespace zelvo::test

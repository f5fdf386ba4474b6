#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace zelvo::test
{
/** Writes `audio` as a WAV file (16-bit PCM, 24-bit PCM or, with 32 bits,
    floating point); false if the file could not be written. */
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                   int bitsPerSample = 16);

/** Writes a WAV header for `numFrames` frames of 16-bit silence and sizes the
    file to match without writing the data, so that long files cost nothing
    to make (the file system leaves the hole unallocated). */
bool writeLongSilentWavFile (const juce::File& file, double sampleRate, int numChannels, juce::int64 numFrames);
} // namespace zelvo::test

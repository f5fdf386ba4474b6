#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace zelvo::test
{
/** Writes `audio` with one of JUCE's writers (AIFF, FLAC, WAV ...) at 16 bits;
    false if the file could not be written. */
bool writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                     double sampleRate);

/** Where the four bytes `id` (a chunk name such as "COMM" or "data") first
    occur in the file; -1 when they do not. */
juce::int64 offsetOf (const juce::File& file, const char* id);

/** Overwrites bytes of the file in place at `offset`, as damage would. */
bool overwriteBytes (const juce::File& file, juce::int64 offset, const std::vector<juce::uint8>& bytes);

/** The same for a 16- or 32-bit value, big-endian (AIFF, FLAC) or little-endian (RIFF). */
bool overwriteBigEndian16 (const juce::File& file, juce::int64 offset, juce::uint16 value);
bool overwriteLittleEndian16 (const juce::File& file, juce::int64 offset, juce::uint16 value);
bool overwriteBigEndian32 (const juce::File& file, juce::int64 offset, juce::uint32 value);
bool overwriteLittleEndian32 (const juce::File& file, juce::int64 offset, juce::uint32 value);

/** Grows the file to `size` bytes with a hole the file system does not
    allocate (ftruncate): a huge file that costs nothing to make. */
bool extendSparse (const juce::File& file, juce::int64 size);
} // namespace zelvo::test

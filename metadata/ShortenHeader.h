#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
/** What the start of a Shorten (.shn) file says about its audio. FFmpeg
    reads Shorten as a raw stream, with neither time stamps nor a duration;
    the encoder, though, stores the source's WAV or AIFF header verbatim in
    front of the audio, and its data size counts the samples.

    Everything is checked before it is believed: a known sample type, one to
    eight channels, a block size Shorten allows, a stored header of a size
    the format allows that parses as WAV or AIFF at a plausible rate. A count
    the file's bytes cannot hold (a streaming header's 0 or 4 GB, a cut-off
    file) is no count. */
struct ShortenHeader
{
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockSize = 0;
    std::optional<juce::int64> frames; // what the stored header counts, when believable

    static std::optional<ShortenHeader> parse (const juce::MemoryBlock& start, juce::int64 fileSize);
    static std::optional<ShortenHeader> read (const juce::File& file);

    /** `frames`, or a guess for a file whose header does not count them: the
        bytes at the compression Shorten typically reaches on music (about
        half the PCM size). Never more than the bytes can hold. */
    juce::int64 framesOrEstimate (juce::int64 fileSize) const;

    /** The most frames `fileSize` bytes can code: every block of every
        channel at its smallest (a block of zeros takes five bits). */
    juce::int64 mostFrames (juce::int64 fileSize) const;
};
} // namespace zelvo

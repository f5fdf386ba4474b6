#pragma once

#include "support/Pcm16.h"

namespace zelvo::test
{
/** How a Shorten file written by the tests states its length. */
enum class ShortenHeaderSize
{
    exact,      // the stored WAV header's data chunk counts the samples
    unknown,    // a streaming header: a data chunk of size 0
    lying       // a data chunk claiming about four gigabytes
};

/** Writes a Shorten file (format version 2, 16-bit little-endian samples,
    blocks of `blockSize` frames, each channel predicted by the fixed
    polynomial that leaves the smallest residual), since no Debian tool
    encodes the format. The source's WAV header goes first, verbatim, as the
    encoder stores it; an AIFF header (with big-endian samples) when `aiff`. */
bool writeShorten (const juce::File& file, const Pcm16& pcm, ShortenHeaderSize size = ShortenHeaderSize::exact,
                   int blockSize = 256, bool aiff = false);
} // namespace zelvo::test

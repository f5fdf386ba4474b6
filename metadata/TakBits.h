#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Reads the fields of TAK's headers: bits least significant first, and the
    CRC-24 that closes each header and metadata block. Reading past the end
    gives zeros and marks the reader overrun. */
class TakBits
{
public:
    TakBits (const juce::uint8* data, int size) noexcept : bytes (data), bits (size * 8) {}

    /** The next `count` bits, at most 64. */
    juce::uint64 get (int count) noexcept;
    void skip (int count) noexcept { position += count; }
    void align() noexcept { position = (position + 7) / 8 * 8; }

    int bytesRead() const noexcept { return position / 8; }
    bool overran() const noexcept { return position > bits; }

    /** Whether the `size` bytes at `block` end in the CRC of those before them. */
    static bool crcMatches (const juce::uint8* block, int size);

private:
    const juce::uint8* bytes;
    int bits;
    int position = 0;
};
} // namespace zelvo

/*
 * Reads TAK header fields bit by bit, least significant bit first, and checks blocks against their
 * trailing CRC-24.
 */
#include "metadata/TakBits.h"

#include <algorithm>

extern "C"
{
#include <libavutil/crc.h>
}

namespace zelvo
{
juce::uint64 TakBits::get (int count) noexcept
{
    jassert (count <= 64);
    juce::uint64 value = 0;
    count = std::min (count, 64);
    for (int i = 0; i < count; ++i, ++position)
        if (position < bits)
            value |= (juce::uint64) ((bytes[position / 8] >> (position % 8)) & 1) << i;
    return value;
}

bool TakBits::crcMatches (const juce::uint8* block, int size)
{
    if (size < 4)
        return false;
    const auto stored = (juce::uint32) (block[size - 3] << 16 | block[size - 2] << 8 | block[size - 1]);
    return av_crc (av_crc_get_table (AV_CRC_24_IEEE), 0xCE04B7u, block, (size_t) size - 3) == stored;
}
} // namespace zelvo

/*
 * Finds the granule position of the last intact Ogg page by reading at most the file's final 128
 * KB and scanning it backwards. A candidate starts with "OggS" and counts only if its header,
 * segment table and body fit within the bytes read and its stored checksum matches pageChecksum.
 * pageChecksum builds its lookup table once and serves both this check and outside callers.
 */
#include "metadata/OggStreamEnd.h"

#include <array>
#include <cstring>
#include <vector>

namespace zelvo
{
namespace
{
// The fixed header ends with the segment count at byte 26; the segment table follows it.
constexpr size_t pageHead = 27;
// The four checksum bytes, 22 to 25, are little-endian.
constexpr size_t checksumAt = 22;
// This is more than twice the largest page (27 + 255 + 255 * 255 = 65307 bytes), so a whole page
// always lies inside the tail.
constexpr juce::int64 tailBytes = 128 * 1024;

std::array<juce::uint32, 256> makeTable()
{
    std::array<juce::uint32, 256> table {};
    for (juce::uint32 i = 0; i < 256; ++i)
    {
        // The byte goes into the top bits and is shifted out to the left, which is the unreflected
        // form the Ogg checksum uses.
        auto r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
        table[i] = r;
    }
    return table;
}

juce::uint32 readLittle32 (const juce::uint8* p)
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
}

// The size of the page at `page` if it is whole within `available` bytes and
// its checksum holds; 0 otherwise.
size_t checkedPageSize (const juce::uint8* page, size_t available)
{
    // Byte 4 is the stream structure version; only 0 is accepted.
    if (available < pageHead || std::memcmp (page, "OggS", 4) != 0 || page[4] != 0)
        return 0;
    const size_t segments = page[26];
    if (available < pageHead + segments)
        return 0;
    size_t size = pageHead + segments;
    // The lacing values add up to the body size. For example, values 255 and 10 give 27 + 2 + 265
    // = 294 bytes.
    for (size_t i = 0; i < segments; ++i)
        size += page[pageHead + i];
    if (size > available || OggStreamEnd::pageChecksum (page, size) != readLittle32 (page + checksumAt))
        return 0;
    return size;
}
} // namespace

juce::uint32 OggStreamEnd::pageChecksum (const juce::uint8* page, size_t size)
{
    static const auto table = makeTable();
    juce::uint32 crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        // The stored checksum is computed with its own field taken as zero, so those bytes are
        // replaced by zero here.
        const auto byte = (i >= checksumAt && i < checksumAt + 4) ? (juce::uint8) 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

std::optional<juce::int64> OggStreamEnd::lastGranule (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;
    const auto size = in.getTotalLength();
    // For a file of 50 000 bytes, start is 0 and the whole file is read.
    const auto start = std::max<juce::int64> (0, size - tailBytes);
    std::vector<juce::uint8> tail ((size_t) (size - start));
    // An empty file, or a short read, gives nothing.
    if (tail.empty() || ! in.setPosition (start) || in.read (tail.data(), (int) tail.size()) != (int) tail.size())
        return std::nullopt;

    // Pages are found from the back; the first whole one found is the last.
    for (size_t at = tail.size() - std::min (tail.size(), pageHead) + 1; at-- > 0;)
    {
        // The scan starts 27 bytes before the end, the last offset where a header fits. If the
        // tail is shorter than that, only offset 0 is tried, and checkedPageSize refuses it.
        if (tail[at] != 'O' || checkedPageSize (tail.data() + at, tail.size() - at) == 0)
            continue;
        juce::uint64 granule = 0;
        // The granule is 8 little-endian bytes at offset 6; reading from the highest byte down
        // builds the value.
        for (int i = 7; i >= 0; --i)
            granule = (granule << 8) | tail[at + 6 + (size_t) i];
        // All ones marks a page on which no packet ends.
        if (granule < ((juce::uint64) 1 << 63))
            return (juce::int64) granule;
    }
    // No page in the tail was whole, or every whole one had no packet ending on it.
    return std::nullopt;
}
} // namespace zelvo

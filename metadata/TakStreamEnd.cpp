/*
 * Counts the samples a TAK stream really holds by reading its last frame headers, up to one
 * megabyte before any trailing APEv2 tag. audioEnd finds where the audio stops by looking for an
 * APEv2 footer at the end or before an ID3v1 tag. samples reads the window before that point and
 * tries parseFrameHeader at every byte offset, keeping the last header whose CRC matches. The
 * count is that frame's number times the frame length, plus the length the last frame gives when
 * it is marked last.
 */
#include "metadata/TakStreamEnd.h"

#include "metadata/TakBits.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zelvo
{
namespace
{
// The most bytes read back from the end of the audio (1 MiB); a frame header that starts earlier
// than this is not seen.
constexpr juce::int64 window = 1 << 20;
// A frame header with the stream info, its channel layout and CRC, at most.
constexpr int largestFrameHeader = 64;

struct FrameHeader
{
    juce::int64 number = 0;
    int lastFrameSamples = 0; // 0 unless the frame is marked last
};

std::optional<FrameHeader> parseFrameHeader (const juce::uint8* p, int available)
{
    // A frame header must begin with the bytes 0xff 0xa0 and needs at least 8 bytes; anything else
    // is not a header at this offset.
    if (available < 8 || p[0] != 0xff || p[1] != 0xa0)
        return std::nullopt;

    TakBits bits (p, std::min (available, largestFrameHeader));
    bits.get (16);
    const auto flags = bits.get (3);
    FrameHeader header;
    header.number = (juce::int64) bits.get (21);
    if ((flags & 1) != 0)
    {
        // Stored less one, so the 14 bits give a last-frame length of 1 to 16384 samples.
        header.lastFrameSamples = (int) bits.get (14) + 1;
        bits.get (2);
    }
    if ((flags & 2) != 0)
    {
        // The stream info, passed over.
        bits.skip (6 + 4 + 4 + 35 + 3 + 18 + 5);
        const auto channels = (int) bits.get (4) + 1;
        if (bits.get (1) != 0)
        {
            bits.get (5);
            if (bits.get (1) != 0)
                bits.skip (6 * channels);
        }
        if (bits.get (6) != 0)
            bits.skip (25);
        bits.align();
    }
    // A header with flag bit 2 set counts as no header.
    if ((flags & 4) != 0)
        return std::nullopt;
    // The 24-bit CRC ends the header; crcMatches then covers every byte read, CRC included.
    // overran is set when the header runs past the bytes available or past the 64-byte cap.
    bits.skip (24);
    if (bits.overran() || ! TakBits::crcMatches (p, bits.bytesRead()))
        return std::nullopt;
    return header;
}

juce::uint32 littleEndian32 (const juce::uint8* p)
{
    return (juce::uint32) p[0] | (juce::uint32) p[1] << 8 | (juce::uint32) p[2] << 16 | (juce::uint32) p[3] << 24;
}

// Where the audio ends: at an APEv2 tag at the end (or before an ID3v1 tag), else at the end of the file.
juce::int64 audioEnd (const HeaderBytes::ReadAt& readAt, juce::int64 audioStart, juce::int64 fileSize)
{
    for (const auto footer : { fileSize - 32, fileSize - 128 - 32 })
    {
        juce::uint8 bytes[32];
        if (footer < audioStart || ! readAt (footer, bytes, 32) || std::memcmp (bytes, "APETAGEX", 8) != 0)
            continue;
        // Bit 31 of the flags word at offset 20 marks a 32-byte header before the items. The size
        // at offset 12 counts items and footer only. For example, a footer at 10000 with size 132
        // and a header gives 10032 - 132 - 32 = 9868.
        const auto header = (littleEndian32 (bytes + 20) & 0x80000000u) != 0 ? 32 : 0;
        const auto start = footer + 32 - (juce::int64) littleEndian32 (bytes + 12) - header;
        // A tag that would start before the audio counts as no tag, so the audio runs to the end
        // of the file.
        return start >= audioStart ? start : fileSize;
    }
    return fileSize;
}
} // namespace

std::optional<juce::int64> TakStreamEnd::samples (const HeaderBytes::ReadAt& readAt, juce::int64 audioStart,
                                                  juce::int64 fileSize, int frameSamples)
{
    const auto end = audioEnd (readAt, audioStart, fileSize);
    const auto start = std::max (audioStart, end - window);
    std::vector<juce::uint8> tail ((size_t) std::max<juce::int64> (0, end - start));
    if (tail.empty() || ! readAt (start, tail.data(), (int) tail.size()))
        return std::nullopt;

    std::optional<FrameHeader> last;
    // Every offset is tried and each match replaces the one before, so the header kept is the last
    // one in the window.
    for (size_t i = 0; i + 8 <= tail.size(); ++i)
        if (const auto header = parseFrameHeader (tail.data() + i, (int) (tail.size() - i)))
            last = header;
    if (! last.has_value())
        return std::nullopt;
    // Frame numbers count from 0. Frame 99 marked last with 1000 samples, at 4096 per frame, gives
    // 99 * 4096 + 1000 = 406504. A frame not marked last adds 0, so only the frames before it are
    // counted.
    return last->number * frameSamples + last->lastFrameSamples;
}
} // namespace zelvo

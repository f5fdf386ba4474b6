#include "metadata/FlacStreamEnd.h"

#include <cstring>
#include <vector>

namespace zelvo
{
namespace
{
struct StreamInfo
{
    int minBlockSize = 0;
    int maxBlockSize = 0;
    int maxFrameSize = 0;
    int channels = 0;
    int bitsPerSample = 0;
};

struct FrameHeader
{
    juce::int64 firstSample = 0;
    int blockSize = 0;
};

// The window at the end that is searched for the last two frames when the
// stream does not state its largest frame.
constexpr juce::int64 defaultWindow = 1 << 20;

std::optional<StreamInfo> readStreamInfo (juce::FileInputStream& in)
{
    juce::uint8 head[10] = {};
    if (in.read (head, 4) != 4)
        return std::nullopt;

    // Tools sometimes put an ID3v2 tag in front of the stream.
    if (std::memcmp (head, "ID3", 3) == 0)
    {
        if (in.read (head + 4, 6) != 6)
            return std::nullopt;
        const juce::int64 size = ((juce::int64) (head[6] & 0x7f) << 21) | ((head[7] & 0x7f) << 14)
                               | ((head[8] & 0x7f) << 7) | (head[9] & 0x7f);
        const juce::int64 footer = (head[5] & 0x10) != 0 ? 10 : 0;
        if (! in.setPosition (10 + size + footer) || in.read (head, 4) != 4)
            return std::nullopt;
    }

    juce::uint8 block[4 + 34] = {};
    if (std::memcmp (head, "fLaC", 4) != 0 || in.read (block, sizeof (block)) != (int) sizeof (block)
        || (block[0] & 0x7f) != 0)
        return std::nullopt;

    const auto* s = block + 4;
    StreamInfo info;
    info.minBlockSize = (s[0] << 8) | s[1];
    info.maxBlockSize = (s[2] << 8) | s[3];
    info.maxFrameSize = (s[7] << 16) | (s[8] << 8) | s[9];
    info.channels = ((s[12] >> 1) & 0x07) + 1;
    info.bitsPerSample = (((s[12] & 0x01) << 4) | (s[13] >> 4)) + 1;
    return info;
}

juce::uint8 crc8 (const juce::uint8* data, size_t size)
{
    juce::uint8 crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (juce::uint8) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// A frame header at p (at most `available` bytes), checked against the
// stream's own format and its CRC-8; nothing when the bytes are not one.
std::optional<FrameHeader> parseFrameHeader (const juce::uint8* p, size_t available, const StreamInfo& info)
{
    if (available < 6 || p[0] != 0xff || (p[1] & 0xfe) != 0xf8 || (p[3] & 0x01) != 0)
        return std::nullopt;

    const bool variableBlocks = (p[1] & 0x01) != 0;
    const int blockCode = p[2] >> 4;
    const int rateCode = p[2] & 0x0f;
    const int channelCode = p[3] >> 4;
    const int sizeCode = (p[3] >> 1) & 0x07;
    if (blockCode == 0 || rateCode == 15 || channelCode > 10 || sizeCode == 3)
        return std::nullopt;

    const int channels = channelCode < 8 ? channelCode + 1 : 2;
    static const int sampleSizes[] = { 0, 8, 12, 0, 16, 20, 24, 32 };
    if (channels != info.channels || (sizeCode != 0 && sampleSizes[sizeCode] != info.bitsPerSample))
        return std::nullopt;

    // The frame or sample number, in the extended UTF-8 coding.
    size_t pos = 4;
    int extra = 0;
    juce::int64 number = 0;
    const juce::uint8 lead = p[pos++];
    if ((lead & 0x80) == 0)
        number = lead;
    else
    {
        int mask = 0x40;
        while (extra < 6 && (lead & mask) != 0)
        {
            ++extra;
            mask >>= 1;
        }
        if (extra == 0 || extra == 6 && (lead & 0x02) != 0 || pos + (size_t) extra > available)
            return std::nullopt;
        number = lead & (mask - 1);
        for (int i = 0; i < extra; ++i)
        {
            if ((p[pos] & 0xc0) != 0x80)
                return std::nullopt;
            number = (number << 6) | (p[pos++] & 0x3f);
        }
    }

    int blockSize = 0;
    if (blockCode == 1)
        blockSize = 192;
    else if (blockCode <= 5)
        blockSize = 576 << (blockCode - 2);
    else if (blockCode >= 8)
        blockSize = 256 << (blockCode - 8);
    else
    {
        const size_t bytes = blockCode == 6 ? 1 : 2;
        if (pos + bytes > available)
            return std::nullopt;
        blockSize = (bytes == 1 ? p[pos] : (p[pos] << 8) | p[pos + 1]) + 1;
        pos += bytes;
    }
    pos += rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14 ? 2 : 0);

    if (pos + 1 > available || crc8 (p, pos) != p[pos])
        return std::nullopt;
    if (info.maxBlockSize > 0 && blockSize > info.maxBlockSize)
        return std::nullopt;

    // Streams of fixed-size blocks number their frames; the last may be shorter.
    const juce::int64 first = variableBlocks ? number : number * info.minBlockSize;
    return FrameHeader { first, blockSize };
}
} // namespace

std::optional<juce::int64> FlacStreamEnd::totalFrames (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    const auto info = readStreamInfo (in);
    if (! info.has_value())
        return std::nullopt;

    // Room for the last two frames, and for a tag after them.
    const juce::int64 window = info->maxFrameSize > 0 ? 2 * (juce::int64) info->maxFrameSize + 65536 : defaultWindow;
    const auto fileSize = in.getTotalLength();
    const auto start = std::max (in.getPosition(), fileSize - window);
    std::vector<juce::uint8> tail ((size_t) (fileSize - start));
    if (tail.empty() || ! in.setPosition (start) || in.read (tail.data(), (int) tail.size()) != (int) tail.size())
        return std::nullopt;

    std::vector<FrameHeader> headers;
    for (size_t i = 0; i + 1 < tail.size(); ++i)
        if (const auto header = parseFrameHeader (tail.data() + i, tail.size() - i, *info))
            headers.push_back (*header);

    // Compressed audio now and then holds bytes that pass for a header, CRC
    // and all. The real last frame is the last header that follows on exactly
    // from an earlier one (so a stream of a single frame has no answer here).
    for (size_t last = headers.size(); last-- > 0;)
    {
        const auto& candidate = headers[last];
        for (size_t earlier = 0; earlier < last; ++earlier)
            if (headers[earlier].firstSample + headers[earlier].blockSize == candidate.firstSample)
                return candidate.firstSample + candidate.blockSize;
    }
    return std::nullopt;
}
} // namespace zelvo

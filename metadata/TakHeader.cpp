#include "metadata/TakHeader.h"

#include "metadata/AudioHeaderLimits.h"
#include "metadata/TakBits.h"
#include "metadata/TakStreamEnd.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zelvo
{
namespace
{
enum BlockType
{
    endOfMetadata = 0,
    streamInfo = 1
};

// A stream info block holds at most 23 bytes and its CRC; the rest of the
// metadata (seek table, padding, MD5) is passed over, a few dozen blocks at most.
constexpr int largestStreamInfo = 64;
constexpr int mostBlocks = 64;
constexpr int monoStereoCodec = 2;
constexpr int multichannelCodec = 4;

// The samples of one frame; 0 for a size code the decoder does not know.
int frameSamplesOf (int code, int sampleRate)
{
    static const int quants[] = { 3, 4, 6, 8, 4096, 8192, 16384, 512, 1024, 2048 };
    if (code < 0 || code >= (int) std::size (quants))
        return 0;
    const int samples = code <= 3 ? sampleRate * quants[code] >> 5 : quants[code];
    const int most = code <= 3 ? 16384 : sampleRate * quants[3] >> 5;
    return samples > 0 && samples <= most ? samples : 0;
}

std::optional<TakHeader> parseStreamInfo (const juce::uint8* block, int size)
{
    TakBits bits (block, size - 3);
    const auto codec = (int) bits.get (6);
    bits.get (4); // profile
    const auto frameCode = (int) bits.get (4);
    TakHeader header;
    header.samples = (juce::int64) bits.get (35);
    const auto dataType = bits.get (3);
    header.sampleRate = (int) bits.get (18) + 6000;
    header.bitsPerSample = (int) bits.get (5) + 8;
    header.channels = (int) bits.get (4) + 1;
    header.frameSamples = frameSamplesOf (frameCode, header.sampleRate);

    if (bits.overran() || dataType != 0 || (codec != monoStereoCodec && codec != multichannelCodec)
        || (codec == monoStereoCodec && header.channels > 2)
        || (header.bitsPerSample != 8 && header.bitsPerSample != 16 && header.bitsPerSample != 24)
        || header.frameSamples == 0 || ! AudioHeaderLimits::isPlausible (header.channels, header.sampleRate))
        return std::nullopt;
    return header;
}
} // namespace

std::optional<TakHeader> TakHeader::parse (const ReadAt& readAt, juce::int64 fileSize)
{
    char signature[4];
    if (! readAt (0, signature, 4) || std::memcmp (signature, "tBaK", 4) != 0)
        return std::nullopt;

    std::optional<TakHeader> header;
    juce::int64 at = 4;
    for (int block = 0; block < mostBlocks; ++block)
    {
        juce::uint8 head[4];
        if (! readAt (at, head, 4))
            return std::nullopt;
        const int type = head[0] & 0x7f;
        const int size = head[1] | head[2] << 8 | head[3] << 16;
        at += 4;

        if (type == endOfMetadata)
        {
            if (! header.has_value())
                return std::nullopt;
            header->audioStart = at;
            // A file cut short still claims its whole length: its last
            // frames tell. Without them, every frame takes some bytes,
            // however quiet, and a count beyond what the rest of the file
            // can hold is damage.
            if (const auto end = TakStreamEnd::samples (readAt, at, fileSize, header->frameSamples))
                header->samples = header->samples > 0 ? std::min (header->samples, *end) : *end;
            const auto frames = (fileSize - at) / smallestFrameBytes + 1;
            header->samples = std::min (header->samples, frames * header->frameSamples);
            return header;
        }
        if (size > fileSize - at)
            return std::nullopt;

        if (type == streamInfo)
        {
            juce::uint8 info[largestStreamInfo];
            if (header.has_value() || size <= 3 || size > largestStreamInfo || ! readAt (at, info, size)
                || ! TakBits::crcMatches (info, size) || ! (header = parseStreamInfo (info, size)).has_value())
                return std::nullopt;
        }
        at += size;
    }
    return std::nullopt;
}

std::optional<TakHeader> TakHeader::read (const juce::File& file)
{
    return HeaderBytes::read<TakHeader> (file, parse);
}
} // namespace zelvo

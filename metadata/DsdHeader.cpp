/*
 * Parses the two DSD layouts through a caller-supplied positioned reader, trying DSF first and
 * DSDIFF when that fails. Each parser checks chunk identifiers and sizes, caps numbers read from
 * the file and derives samples per channel from the bytes the data actually holds. It returns a
 * header only if isPlausibleAudio accepts it, and records an ID3v2 tag only when the tag's whole
 * size fits in the file.
 */
#include "metadata/DsdHeader.h"

#include "metadata/AudioHeaderLimits.h"

#include <cstring>

namespace zelvo
{
namespace
{
constexpr int dsd64Rate = 64 * 44100;

// First byte lowest: {0x1C, 0, 0, 0} gives 28; bigEndian below reads the other way round.
juce::uint64 littleEndian (const juce::uint8* bytes, int count)
{
    juce::uint64 value = 0;
    for (int i = count; --i >= 0;)
        value = (value << 8) | bytes[i];
    return value;
}

juce::uint64 bigEndian (const juce::uint8* bytes, int count)
{
    juce::uint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The whole size of the ID3v2 tag that starts at `offset`, or 0 when none
// starts there or it runs past the end of the file.
juce::int64 id3v2SizeAt (const DsdHeader::ReadAt& readAt, juce::int64 offset, juce::int64 fileSize)
{
    juce::uint8 head[10];
    if (offset <= 0 || offset > fileSize - 10 || ! readAt (offset, head, 10) || std::memcmp (head, "ID3", 3) != 0)
        return 0;
    // ID3v2 sizes are synchsafe, seven bits per byte, so a set top bit means no tag. Bytes 00 00
    // 02 01 give 2·128 + 1 = 257, plus the 10-byte header, plus 10 more when the footer flag 0x10
    // is set.
    if (((head[6] | head[7] | head[8] | head[9]) & 0x80) != 0)
        return 0;
    const auto size = 10 + (juce::int64) ((head[6] << 21) | (head[7] << 14) | (head[8] << 7) | head[9])
                    + ((head[5] & 0x10) != 0 ? 10 : 0);
    return size <= fileSize - offset ? size : 0;
}

bool isPlausibleAudio (const DsdHeader& header)
{
    return header.channels >= 1 && header.channels <= AudioHeaderLimits::maxChannels
        && DsdHeader::isDsdRate (header.dsdRate) && header.samplesPerChannel > 0;
}

// Sony's layout: a "DSD " chunk pointing at the tag, "fmt " and "data", all
// little-endian.
std::optional<DsdHeader> parseDsf (const DsdHeader::ReadAt& readAt, juce::int64 fileSize)
{
    // The chunks sit at fixed offsets: DSD at 0 with size 28, fmt at 28 with size 52, and the data
    // chunk's header at 80.
    juce::uint8 dsd[28], fmt[52], data[12];
    if (! readAt (0, dsd, 28) || std::memcmp (dsd, "DSD ", 4) != 0 || littleEndian (dsd + 4, 8) != 28)
        return std::nullopt;
    if (! readAt (28, fmt, 52) || std::memcmp (fmt, "fmt ", 4) != 0 || littleEndian (fmt + 4, 8) != 52)
        return std::nullopt;
    if (! readAt (80, data, 12) || std::memcmp (data, "data", 4) != 0)
        return std::nullopt;

    const auto formatId = littleEndian (fmt + 16, 4);
    const auto bits = littleEndian (fmt + 32, 4);
    const auto blockSize = littleEndian (fmt + 44, 4);
    // Only format 0, one or eight bits per sample and a block size of 1 to 65536 are taken.
    if (formatId != 0 || (bits != 1 && bits != 8) || blockSize == 0 || blockSize > 65536)
        return std::nullopt;

    DsdHeader header;
    header.container = DsdHeader::Container::dsf;
    // The caps keep the casts to int from overflowing; isPlausibleAudio then rejects out-of-range
    // values.
    header.channels = (int) std::min<juce::uint64> (littleEndian (fmt + 24, 4), 1024);
    header.dsdRate = (int) std::min<juce::uint64> (littleEndian (fmt + 28, 4), 1u << 30);
    const auto samples = littleEndian (fmt + 36, 8);

    // The data chunk's size counts its own 12 bytes; a size past the end of
    // the file is cut to what the file holds.
    const auto claimed = littleEndian (data + 4, 8);
    const auto available = (juce::uint64) std::max<juce::int64> (0, fileSize - 80);
    const auto dataBytes = std::min (claimed, available);
    if (dataBytes < 12 || header.channels <= 0)
        return std::nullopt;
    // Eight one-bit samples per byte: 1,000,012 data bytes in stereo hold (1,000,000 / 2) · 8 =
    // 4,000,000 samples per channel, and the stored count is cut to that.
    const auto mostSamples = (dataBytes - 12) / (juce::uint64) header.channels * 8;
    header.samplesPerChannel = (juce::int64) std::min (samples, mostSamples);
    if (! isPlausibleAudio (header))
        return std::nullopt;

    const auto tagPointer = littleEndian (dsd + 20, 8);
    // The tag pointer is an absolute offset; without a whole ID3v2 tag there, tagOffset stays 0.
    if (tagPointer > 0 && tagPointer < (juce::uint64) fileSize)
        if (const auto size = id3v2SizeAt (readAt, (juce::int64) tagPointer, fileSize); size > 0)
        {
            header.tagOffset = (juce::int64) tagPointer;
            header.tagSize = size;
        }
    return header;
}

// The properties chunk of a DSDIFF file: rate, channels and compression.
bool parseDffProperties (const DsdHeader::ReadAt& readAt, juce::int64 start, juce::int64 end, DsdHeader& header)
{
    juce::uint8 form[4];
    if (! readAt (start, form, 4) || std::memcmp (form, "SND ", 4) != 0)
        return false;
    // Reads the FS, CHNL and CMPR sub-chunks, at most 255 of them. The result is true only when a
    // CMPR chunk names uncompressed "DSD ", and any sub-chunk larger than the rest of PROP fails
    // the whole chunk.
    bool uncompressed = false;
    int chunks = 0;
    for (auto at = start + 4; at + 12 <= end && ++chunks < 256;)
    {
        juce::uint8 head[12];
        if (! readAt (at, head, 12))
            return false;
        const auto size = bigEndian (head + 4, 8);
        if (size > (juce::uint64) (end - at - 12))
            return false;
        juce::uint8 value[4];
        if (std::memcmp (head, "FS  ", 4) == 0 && size >= 4 && readAt (at + 12, value, 4))
            header.dsdRate = (int) std::min<juce::uint64> (bigEndian (value, 4), 1u << 30);
        else if (std::memcmp (head, "CHNL", 4) == 0 && size >= 2 && readAt (at + 12, value, 2))
            header.channels = (int) bigEndian (value, 2);
        else if (std::memcmp (head, "CMPR", 4) == 0 && size >= 4 && readAt (at + 12, value, 4))
            uncompressed = std::memcmp (value, "DSD ", 4) == 0;
        // Chunks are padded to an even length, so an odd size skips one byte more.
        at += 12 + (juce::int64) size + (juce::int64) (size & 1);
    }
    return uncompressed;
}

// Philips' layout: big-endian chunks in a "FRM8" form, the audio in "DSD "
// (bytes of each channel in turn) and the tag in an "ID3 " chunk.
std::optional<DsdHeader> parseDff (const DsdHeader::ReadAt& readAt, juce::int64 fileSize)
{
    juce::uint8 head[16];
    if (! readAt (0, head, 16) || std::memcmp (head, "FRM8", 4) != 0 || std::memcmp (head + 12, "DSD ", 4) != 0)
        return std::nullopt;
    // The form size excludes its own 12-byte header, hence the + 12; the size is first capped at
    // the file size.
    const auto end = (juce::int64) std::min (bigEndian (head + 4, 8), (juce::uint64) fileSize) + 12;

    DsdHeader header;
    header.container = DsdHeader::Container::dff;
    bool hasProperties = false;
    juce::int64 dataBytes = -1;
    int chunks = 0;
    for (juce::int64 at = 16; at + 12 <= std::min (end, fileSize) && ++chunks < 1024;)
    {
        juce::uint8 chunk[12];
        if (! readAt (at, chunk, 12))
            break;
        const auto claimed = bigEndian (chunk + 4, 8);
        // Only the audio may run past the end of a file cut short.
        const auto size = (juce::int64) std::min (claimed, (juce::uint64) (fileSize - at - 12));
        if (std::memcmp (chunk, "PROP", 4) == 0)
            hasProperties = (juce::uint64) size == claimed && parseDffProperties (readAt, at + 12, at + 12 + size, header);
        else if (std::memcmp (chunk, "DSD ", 4) == 0 && dataBytes < 0)
            dataBytes = size;
        else if (std::memcmp (chunk, "ID3 ", 4) == 0 || std::memcmp (chunk, "id3 ", 4) == 0)
            if (const auto tagSize = id3v2SizeAt (readAt, at + 12, fileSize); tagSize > 0 && tagSize <= size)
            {
                header.tagOffset = at + 12;
                header.tagSize = tagSize;
            }
        if ((juce::uint64) size != claimed)
            break;
        at += 12 + size + (size & 1);
    }

    if (! hasProperties || dataBytes < 0 || header.channels <= 0)
        return std::nullopt;
    // Bytes per channel times eight: 5,644,800 bytes in stereo give 22,579,200 samples, which is 8
    // s at DSD64.
    header.samplesPerChannel = dataBytes / header.channels * 8;
    if (! isPlausibleAudio (header))
        return std::nullopt;
    return header;
}
} // namespace

juce::String DsdHeader::rateName (int dsdRate)
{
    // A multiple of 64 × 48 kHz that is not also one of 64 × 44.1 kHz is named in 48 kHz steps:
    // 6144000 gives DSD128, as 5644800 does.
    const auto family = dsdRate % (64 * 48000) == 0 && dsdRate % dsd64Rate != 0 ? 48000 : 44100;
    return "DSD" + juce::String (dsdRate / family);
}

bool DsdHeader::isDsdRate (juce::int64 rate) noexcept
{
    for (const juce::int64 base : { 44100 * 64, 48000 * 64 })
        for (const juce::int64 multiple : { 1, 2, 4, 8 })
            if (rate == base * multiple)
                return true;
    return false;
}

std::optional<DsdHeader> DsdHeader::parse (const ReadAt& readAt, juce::int64 fileSize)
{
    // The two parsers require different leading identifiers, so at most one can match.
    if (auto header = parseDsf (readAt, fileSize))
        return header;
    return parseDff (readAt, fileSize);
}

std::optional<DsdHeader> DsdHeader::read (const juce::File& file)
{
    return HeaderBytes::read<DsdHeader> (file, parse);
}
} // namespace zelvo

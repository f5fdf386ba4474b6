/*
 * Reads a Shorten file's opening bytes and decodes its stream header fields with a bit reader for
 * variable-length codes. The first command must be a verbatim block; its bytes are parsed as the
 * source's WAV or AIFF header for the rate and sample count. The count is kept only if the file's
 * size could code that many frames. read skips a leading ID3v2 tag and passes the size of what
 * follows to parse. framesOrEstimate falls back to a size-based guess when no count was kept.
 */
#include "metadata/ShortenHeader.h"

#include "metadata/AudioHeaderLimits.h"
#include "metadata/Id3v2Prefix.h"

#include <cmath>
#include <cstring>

namespace zelvo
{
namespace
{
// Enough for the largest stored header the format allows (16 KB, at nine
// bits or more a byte) behind the stream's own fields.
constexpr int bytesRead = 32 * 1024;
constexpr int smallestStoredHeader = 44;
constexpr int largestStoredHeader = 16384;
constexpr int smallestBlockBits = 5; // a block of zeros: its command, and nothing else

// These are the values of Shorten's type field for the three sample kinds accepted; every other
// type is refused.
enum SampleType
{
    unsigned8 = 2,
    signed16BigEndian = 3,
    signed16LittleEndian = 5
};

/** Reads Shorten's variable-length codes, most significant bit first; any
    read past the end, or a run of zeros no real value has, fails the reader
    for good. */
class BitReader
{
public:
    // bits counts all the bits available, so one comparison in bit() bounds every read.
    BitReader (const juce::uint8* data, size_t size) : bytes (data), bits (size * 8) {}

    bool failed() const noexcept { return broken; }

    juce::uint32 bitsOf (int count)
    {
        juce::uint32 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | bit();
        return value;
    }

    // Zeros in unary, ended by a one, then `k` low bits.
    juce::uint32 unsignedCode (int k)
    {
        // Zeros are counted in unary; more than 64 of them breaks the reader.
        juce::uint32 high = 0;
        while (! broken && bit() == 0)
            if (++high > 64)
                broken = true;
        // high << k must fit in 32 bits. For example, with k = 8, high has to stay below 2^24. A k
        // above 31 is refused outright.
        if (broken || k > 31 || (k > 0 && high >= (1u << (32 - k))))
        {
            broken = true;
            return 0;
        }
        // For example, with k = 2 the bits 0 0 1 1 0 give high = 2 and low bits 10, so the value
        // is (2 << 2) | 2 = 10.
        return (high << k) | bitsOf (k);
    }

    // A value in a width that comes first.
    juce::uint32 longCode (int version, int k)
    {
        // Version 0 uses the width it is given. Later versions code the width first, itself with
        // width 2.
        if (version != 0)
            k = (int) unsignedCode (2);
        return unsignedCode (k);
    }

private:
    juce::uint32 bit()
    {
        // A read past the end returns 0 and marks the reader broken; callers check failed() once
        // after a run of reads.
        if (position >= bits)
        {
            broken = true;
            return 0;
        }
        const auto value = (bytes[position / 8] >> (7 - position % 8)) & 1;
        ++position;
        return (juce::uint32) value;
    }

    const juce::uint8* bytes;
    size_t bits;
    size_t position = 0;
    bool broken = false;
};

// The top byte is cast before its shift, because shifting an int value of 128 or more by 24 would
// overflow int.
juce::uint32 littleEndian32 (const juce::uint8* p) { return (juce::uint32) (p[0] | (p[1] << 8) | (p[2] << 16)) | ((juce::uint32) p[3] << 24); }
int littleEndian16 (const juce::uint8* p) { return p[0] | (p[1] << 8); }
juce::uint32 bigEndian32 (const juce::uint8* p) { return ((juce::uint32) p[0] << 24) | (juce::uint32) (p[1] << 16 | p[2] << 8 | p[3]); }
int bigEndian16 (const juce::uint8* p) { return (p[0] << 8) | p[1]; }

struct StoredFormat
{
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    juce::int64 frames = 0; // 0 when the header does not say
};

std::optional<StoredFormat> parseWav (const std::vector<juce::uint8>& h)
{
    // A WAV file has "RIFF" at 0 and "WAVE" at 8; its chunks start at 12.
    if (h.size() < 12 || std::memcmp (h.data(), "RIFF", 4) != 0 || std::memcmp (h.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    StoredFormat format;
    juce::uint64 dataBytes = 0;
    for (size_t at = 12; at + 8 <= h.size();)
    {
        const auto size = littleEndian32 (h.data() + at + 4);
        // Within a fmt chunk, channels sit at +10, the rate at +12 and the bits at +22, so 24
        // bytes from the chunk start must be present.
        if (std::memcmp (h.data() + at, "fmt ", 4) == 0 && size >= 16 && at + 24 <= h.size())
        {
            format.channels = littleEndian16 (h.data() + at + 10);
            // The rate is capped at 2^30 so that its cast to int stays positive.
            format.sampleRate = (int) std::min<juce::uint32> (littleEndian32 (h.data() + at + 12), 1u << 30);
            format.bits = littleEndian16 (h.data() + at + 22);
        }
        else if (std::memcmp (h.data() + at, "data", 4) == 0)
        {
            // The data chunk's size counts the audio that follows the stored header, so the walk
            // stops here rather than stepping over it.
            dataBytes = size;
            break;
        }
        // Chunks of odd size are padded with one byte.
        at += 8 + (juce::uint64) size + (size & 1);
    }
    // Only 8-bit or 16-bit PCM with at least one channel is accepted, which also keeps the
    // division below from dividing by zero.
    if (format.channels <= 0 || (format.bits != 8 && format.bits != 16))
        return std::nullopt;
    // For example, 1 764 000 data bytes at 2 channels and 16 bits give 441 000 frames.
    format.frames = (juce::int64) (dataBytes / (juce::uint64) (format.channels * format.bits / 8));
    return format;
}

// The 80-bit extended float of an AIFF sample rate, where it is a whole
// number of hertz a music file could have.
int aiffRate (const juce::uint8* p)
{
    // The top bit is the sign; the next 15 bits are the biased exponent.
    const int exponent = ((p[0] & 0x7f) << 8) | p[1];
    juce::uint64 mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = (mantissa << 8) | p[i];
    // The value is mantissa * 2^(exponent - 16383 - 63). For 44100 Hz the exponent is 16398, so
    // the shift is 48 and the top 16 mantissa bits, 44100, remain.
    const int shift = 16383 + 63 - exponent;
    // A shift below 32 would mean a rate of 2^32 Hz or more, and one above 63 a rate below 1 Hz;
    // negative rates are refused as well.
    if ((p[0] & 0x80) != 0 || shift < 32 || shift > 63)
        return 0;
    return (int) (mantissa >> shift);
}

std::optional<StoredFormat> parseAiff (const std::vector<juce::uint8>& h)
{
    if (h.size() < 12 || std::memcmp (h.data(), "FORM", 4) != 0
        || (std::memcmp (h.data() + 8, "AIFF", 4) != 0 && std::memcmp (h.data() + 8, "AIFC", 4) != 0))
        return std::nullopt;
    for (size_t at = 12; at + 8 <= h.size();)
    {
        const auto size = bigEndian32 (h.data() + at + 4);
        // COMM holds channels at +8, the 32-bit frame count at +10, the bits at +14 and the
        // 10-byte rate at +16, 26 bytes in all.
        if (std::memcmp (h.data() + at, "COMM", 4) == 0 && size >= 18 && at + 26 <= h.size())
        {
            StoredFormat format;
            format.channels = bigEndian16 (h.data() + at + 8);
            format.frames = bigEndian32 (h.data() + at + 10);
            format.bits = bigEndian16 (h.data() + at + 14);
            format.sampleRate = aiffRate (h.data() + at + 16);
            if (format.bits != 8 && format.bits != 16)
                return std::nullopt;
            return format;
        }
        at += 8 + (juce::uint64) size + (size & 1);
    }
    return std::nullopt;
}
} // namespace

std::optional<ShortenHeader> ShortenHeader::parse (const juce::MemoryBlock& start, juce::int64 fileSize)
{
    const auto* bytes = static_cast<const juce::uint8*> (start.getData());
    // After the magic comes a version byte at offset 4; the bit stream starts at 5.
    if (start.getSize() < 6 || std::memcmp (bytes, "ajkg", 4) != 0)
        return std::nullopt;

    const int version = bytes[4];
    BitReader in (bytes + 5, start.getSize() - 5);
    ShortenHeader header;
    const auto type = in.longCode (version, 4);
    header.channels = (int) in.longCode (version, 0);
    // Version 0 has a fixed block size of 256.
    header.blockSize = 256;
    if (version > 0)
    {
        // The value is capped before its cast to int; the range check below refuses anything over
        // 65535.
        header.blockSize = (int) std::min<juce::uint32> (in.longCode (version, 8), 1u << 20);
        in.longCode (version, 2); // the order of prediction
        in.longCode (version, 0); // blocks in the running mean
        // More bytes than were read could not be skipped anyway, so a larger count is refused.
        const auto skipped = in.longCode (version, 1);
        if (skipped > (juce::uint32) bytesRead)
            return std::nullopt;
        for (juce::uint32 i = 0; i < skipped; ++i)
            in.bitsOf (8);
    }
    // The reader stays broken after any failure, so this single failed() check covers every field
    // above.
    if (in.failed() || (type != unsigned8 && type != signed16BigEndian && type != signed16LittleEndian)
        || header.channels < 1 || header.channels > AudioHeaderLimits::maxChannels
        || header.blockSize < 1 || header.blockSize > 65535)
        return std::nullopt;

    constexpr juce::uint32 verbatim = 9;
    // The first command is coded with width 2 and must be the verbatim one.
    if (in.unsignedCode (2) != verbatim)
        return std::nullopt;
    const auto size = in.unsignedCode (5);
    if (in.failed() || size < smallestStoredHeader || size >= largestStoredHeader)
        return std::nullopt;
    std::vector<juce::uint8> stored (size);
    for (auto& b : stored)
    {
        const auto value = in.unsignedCode (8);
        // unsignedCode can return values above 255, which are not bytes.
        if (in.failed() || value > 255)
            return std::nullopt;
        b = (juce::uint8) value;
    }

    auto format = parseWav (stored);
    if (! format.has_value())
        format = parseAiff (stored);
    if (! format.has_value() || ! AudioHeaderLimits::isPlausible (header.channels, format->sampleRate))
        return std::nullopt;

    header.sampleRate = format->sampleRate;
    // The sample width comes from Shorten's own type, not from the stored header.
    header.bitsPerSample = type == unsigned8 ? 8 : 16;
    // A count of 0, or one too large for the file's bytes, is dropped, which leaves frames empty.
    if (format->frames > 0 && format->frames <= header.mostFrames (fileSize))
        header.frames = format->frames;
    return header;
}

std::optional<ShortenHeader> ShortenHeader::read (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;
    // Some tools put an ID3v2 tag in front; the stream's size is what follows it.
    const auto tag = Id3v2Prefix::length (in);
    // If the tag's length reaches past what can be seeked, nothing is returned.
    if (! in.setPosition (tag))
        return std::nullopt;
    juce::MemoryBlock start;
    in.readIntoMemoryBlock (start, bytesRead);
    // The size passed on excludes the ID3v2 tag.
    return parse (start, in.getTotalLength() - tag);
}

juce::int64 ShortenHeader::mostFrames (juce::int64 fileSize) const
{
    if (fileSize <= 0 || channels <= 0)
        return 0;
    // For example, 1 000 000 bytes at 2 channels give 8 000 000 / 10 = 800 000 blocks; at a block
    // size of 256 that is 204 800 000 frames.
    return fileSize * 8 / (smallestBlockBits * channels) * blockSize;
}

juce::int64 ShortenHeader::framesOrEstimate (juce::int64 fileSize) const
{
    if (frames.has_value())
        return *frames;
    if (channels <= 0 || bitsPerSample <= 0)
        return 0;
    // About half the PCM size is assumed. For example, 10 000 000 bytes of 16-bit stereo give 20
    // 000 000 / 4 = 5 000 000 frames, unless mostFrames is lower.
    return std::min (fileSize * 2 / (channels * bitsPerSample / 8), mostFrames (fileSize));
}
} // namespace zelvo

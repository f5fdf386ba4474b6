/*
 * Builds TAK file bytes in memory for tests. takBytes cuts the audio into frames of
 * takFrameSamples samples and has putFrame write each into one BitWriter, where a CRC-24 closes
 * every frame header and every frame body. It then writes the "tBaK" marker, a stream-info block
 * and a block locating the last frame, each with its own CRC, followed by the frames and the
 * caller's tail. apeTag builds the APEv2 bytes meant for that tail.
 */
#include "support/TakWriter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelvo::test
{
namespace
{
// Bits go in least significant first, as the decoder reads them.
class BitWriter
{
public:
    // Appends the low `bits` of value one bit at a time. count is the number of bits written so
    // far, and a new zero byte is started whenever it reaches a byte boundary, so the unused high
    // bits of a partly filled last byte stay zero.
    void put (juce::uint64 value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++count)
        {
            if (count % 8 == 0)
                bytes.push_back (0);
            bytes.back() |= (juce::uint8) (((value >> i) & 1) << (count % 8));
        }
    }

    // Keeps only the low `bits` of the two's complement value: -1 in 16 bits is put as 0xFFFF.
    void putSigned (juce::int64 value, int bits) { put ((juce::uint64) value & ((1ull << bits) - 1), bits); }
    // Leaves the rest of the last byte as zero padding, so the next put starts a fresh byte.
    void align() { count = bytes.size() * 8; }

    // CRC-24 (polynomial 0x864CFB) of the bytes from `from` on, stored
    // after them in the order the decoder compares it.
    void putCrc (size_t from)
    {
        // The CRC covers whole bytes only, so a half-filled byte is closed first.
        align();
        const auto crc = crc24 (bytes.data() + from, bytes.size() - from);
        for (const int shift : { 16, 8, 0 })
            bytes.push_back ((juce::uint8) (crc >> shift));
        // The three CRC bytes were appended directly, so the bit count is moved past them.
        count = bytes.size() * 8;
    }

    static juce::uint32 crc24 (const juce::uint8* data, size_t size)
    {
        // The register is kept byte-swapped, so that each byte meets its low end.
        static const auto table = [] {
            std::array<juce::uint32, 256> t {};
            for (juce::uint32 i = 0; i < 256; ++i)
            {
                juce::uint32 c = i << 24;
                for (int j = 0; j < 8; ++j)
                    c = (c << 1) ^ ((c & 0x80000000u) != 0 ? 0x864CFB00u : 0u);
                t[i] = juce::ByteOrder::swap (c);
            }
            return t;
        }();
        // Each byte is folded into the low end of the register, and the table entry it selects is
        // combined with the rest of the register shifted down eight bits.
        juce::uint32 crc = 0xCE04B7u;
        for (size_t i = 0; i < size; ++i)
            crc = table[(crc & 0xff) ^ data[i]] ^ (crc >> 8);
        return crc;
    }

    std::vector<juce::uint8> bytes;

private:
    size_t count = 0;
};

// (width, escape) of the decoder's residue codes 1 to 50: a value below the
// escape is stored in `width` bits and nothing more.
constexpr std::pair<int, juce::uint32> residueCodes[] = {
    { 1, 0x1 }, { 2, 0x3 }, { 3, 0x5 }, { 3, 0x3 }, { 4, 0xB }, { 4, 0x6 }, { 5, 0x16 }, { 5, 0xC },
    { 6, 0x2C }, { 6, 0x18 }, { 7, 0x58 }, { 7, 0x30 }, { 8, 0xB0 }, { 8, 0x60 }, { 9, 0x160 }, { 9, 0xC0 },
    { 10, 0x2C0 }, { 10, 0x180 }, { 11, 0x580 }, { 11, 0x300 }, { 12, 0xB00 }, { 12, 0x600 }, { 13, 0x1600 },
    { 13, 0xC00 }, { 14, 0x2C00 }, { 14, 0x1800 }, { 15, 0x5800 }, { 15, 0x3000 }, { 16, 0xB000 }, { 16, 0x6000 },
    { 17, 0x16000 }, { 17, 0xC000 }, { 18, 0x2C000 }, { 18, 0x18000 }, { 19, 0x58000 }, { 19, 0x30000 },
};

constexpr int bitsPerSample = 16;
constexpr int monoStereoCodec = 2;

juce::uint32 zigzag (juce::int32 value)
{
    // Maps signed to unsigned so that small differences of either sign stay small: 0 gives 0, -1
    // gives 1, 1 gives 2, -2 gives 3.
    return ((juce::uint32) value << 1) ^ (juce::uint32) (value >> 31);
}

juce::int32 sampleAt (const juce::AudioBuffer<float>& audio, int channel, int index)
{
    // Scales to 16-bit integers and clamps: 0.5 gives 16384, while 1.0 gives 32768 and is held at
    // 32767.
    return (juce::int32) juce::jlimit (-32768L, 32767L, std::lround (audio.getSample (channel, index) * 32768.0f));
}

void putStreamInfo (BitWriter& out, const TakContent& content, juce::int64 samples)
{
    out.put (monoStereoCodec, 6);
    out.put (0, 4);                               // profile
    out.put ((juce::uint64) content.frameSizeCode, 4);
    out.put ((juce::uint64) samples, 35);
    out.put (0, 3);                               // integer PCM
    // Stored as an offset: 44100 Hz goes out as 38100.
    out.put ((juce::uint64) (content.sampleRate - 6000), 18);
    out.put (bitsPerSample - 8, 5);
    // A positive claimedChannels changes only what the stream info says; the frames still carry
    // every channel of the buffer.
    out.put ((juce::uint64) ((content.claimedChannels > 0 ? content.claimedChannels : content.audio.getNumChannels()) - 1), 4);
    out.put (0, 1);                               // no channel layout
}

void putChannel (BitWriter& out, const TakContent& content, int channel, int start, int count)
{
    out.put (0, 1);                               // no sample shift
    const auto first = sampleAt (content.audio, channel, start);
    out.putSigned (first, bitsPerSample);
    out.put (1, 2);                               // the decoder sums the residues up
    out.put (0, 3);                               // one subframe
    out.put (0, 1);                               // no prediction

    // Each residue is the zigzagged difference from the previous sample, so count samples give
    // count - 1 residues after the first sample stored above.
    std::vector<juce::uint32> residues;
    juce::uint32 largest = 0;
    for (int i = start + 1; i < start + count; ++i)
    {
        residues.push_back (zigzag (sampleAt (content.audio, channel, i) - sampleAt (content.audio, channel, i - 1)));
        largest = std::max (largest, residues.back());
    }

    out.put (0, 1);                               // one code for the whole subframe
    if (largest == 0)
    {
        out.put (0, 6);                           // all zero
        return;
    }
    // Picks the first code whose escape is above the largest residue and stores its number plus
    // one, since 0 means all zero. For a largest residue of 2, code 0 (escape 0x1) is passed and
    // code 1 (escape 0x3) is taken, so 2 is written and every residue takes 2 bits.
    int code = 0;
    while (residueCodes[code].second <= largest)
        ++code;
    out.put ((juce::uint64) code + 1, 6);
    for (const auto residue : residues)
        out.put (residue, residueCodes[code].first);
}

void putFrame (BitWriter& out, const TakContent& content, int number, int start, int count, bool last, bool info,
               juce::int64 samples)
{
    const auto headerStart = out.bytes.size();
    out.put (0xA0FF, 16);
    // Bit 0 marks the last frame; bit 1 marks a frame that repeats the stream info.
    out.put ((last ? 1u : 0u) | (info ? 2u : 0u), 3);
    out.put ((juce::uint64) number, 21);
    if (last)
    {
        // Only the last frame states its sample count, stored minus one, because every earlier
        // frame is full.
        out.put ((juce::uint64) count - 1, 14);
        out.put (0, 2);
    }
    if (info)
    {
        putStreamInfo (out, content, samples);
        out.put (0, 6);
    }
    // The header CRC covers everything from the sync word up to here; the frame body gets its own
    // CRC below.
    out.putCrc (headerStart);

    const auto dataStart = out.bytes.size();
    const int channels = content.audio.getNumChannels();
    // A frame of fewer than 16 samples stores each channel's samples raw, one channel after
    // another.
    if (count < 16)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = start; i < start + count; ++i)
                out.putSigned (sampleAt (content.audio, c, i), bitsPerSample);
    }
    else
    {
        for (int c = 0; c < channels; ++c)
            putChannel (out, content, c, start, count);
        if (channels == 2)
        {
            out.put (0, 1);                       // one decorrelation part
            out.put (0, 3);                       // left and right as they are
        }
    }
    out.putCrc (dataStart);
}

void putBlock (juce::MemoryOutputStream& out, int type, const std::vector<juce::uint8>& payload)
{
    // The stated size counts the payload plus its three CRC bytes. A 10-byte payload is stated as
    // 13, in three bytes written low byte first, while the CRC that follows is written high byte
    // first.
    const auto size = payload.size() + 3;
    out.writeByte ((char) type);
    for (const int shift : { 0, 8, 16 })
        out.writeByte ((char) (size >> shift));
    out.write (payload.data(), payload.size());
    const auto crc = BitWriter::crc24 (payload.data(), payload.size());
    for (const int shift : { 16, 8, 0 })
        out.writeByte ((char) (crc >> shift));
}

void littleEndian32 (juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeInt ((int) juce::ByteOrder::swapIfBigEndian (value));
}

void apeHeader (juce::MemoryOutputStream& out, juce::uint32 itemsSize, juce::uint32 items, bool header)
{
    out.write ("APETAGEX", 8);
    littleEndian32 (out, 2000);
    // The stated size counts the items plus the 32-byte footer; each call here writes exactly 32
    // bytes.
    littleEndian32 (out, itemsSize + 32);
    littleEndian32 (out, items);
    // The header and the footer differ only in this flag bit.
    littleEndian32 (out, 0x80000000u | (header ? 0x20000000u : 0u));
    out.writeRepeatedByte (0, 8);
}

void apeItem (juce::MemoryOutputStream& out, const juce::String& key, const void* value, size_t size, bool binary)
{
    littleEndian32 (out, (juce::uint32) size);
    littleEndian32 (out, binary ? 2u : 0u);
    // The key is written with its terminating zero byte, which ends it before the value.
    out.write (key.toRawUTF8(), key.getNumBytesAsUTF8() + 1);
    out.write (value, size);
}
} // namespace

int takFrameSamples (int sampleRate, int frameSizeCode)
{
    static const int quants[] = { 3, 4, 6, 8, 4096, 8192, 16384, 512, 1024, 2048 };
    // Codes 0 to 3 scale with the rate in 32nds of a second: code 0 at 44100 Hz gives 44100 * 3 >>
    // 5 = 4134. Codes 4 and up are fixed counts, such as 4096 for code 4.
    return frameSizeCode <= 3 ? sampleRate * quants[frameSizeCode] >> 5 : quants[frameSizeCode];
}

juce::MemoryBlock takBytes (const TakContent& content)
{
    const int length = content.audio.getNumSamples();
    const int frameSamples = takFrameSamples (content.sampleRate, content.frameSizeCode);
    const auto claimed = content.claimedSamples >= 0 ? content.claimedSamples : (juce::int64) length;

    BitWriter frames;
    size_t lastFrameStart = 0;
    // Empty audio writes no frames, so the last-frame block states offset 0 and length 0.
    for (int number = 0, start = 0; start < length; ++number, start += frameSamples)
    {
        const int count = std::min (frameSamples, length - start);
        lastFrameStart = frames.bytes.size();
        // max(1, ...) keeps an infoEvery of zero or less from dividing by zero, and every frame
        // then carries the info. With an infoEvery of 3, frames 0, 3, 6 and so on carry it.
        putFrame (frames, content, number, start, count, start + count >= length,
                  number % std::max (1, content.infoEvery) == 0, claimed);
    }

    BitWriter info;
    putStreamInfo (info, content, claimed);
    BitWriter lastFrame;
    // lastFrameStart was taken just before the last putFrame, so it and the byte count written
    // after it locate the last frame within the frame bytes.
    lastFrame.put (lastFrameStart, 40); // from the first frame on
    lastFrame.put (frames.bytes.size() - lastFrameStart, 24);

    juce::MemoryOutputStream out;
    out.write ("tBaK", 4);
    putBlock (out, 1, info.bytes);
    putBlock (out, 7, lastFrame.bytes);
    out.writeRepeatedByte (0, 4); // the end of the metadata
    out.write (frames.bytes.data(), frames.bytes.size());
    out << content.tail;
    return out.getMemoryBlock();
}

bool writeTak (const juce::File& file, const TakContent& content)
{
    const auto bytes = takBytes (content);
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock apeTag (const std::vector<std::pair<juce::String, juce::String>>& texts,
                          const juce::MemoryBlock& frontCover)
{
    juce::MemoryOutputStream items;
    for (const auto& [key, value] : texts)
        apeItem (items, key, value.toRawUTF8(), value.getNumBytesAsUTF8(), false);
    if (! frontCover.isEmpty())
    {
        juce::MemoryOutputStream value;
        // The 10 bytes include the name's terminating zero, which separates the file name from the
        // image bytes.
        value.write ("cover.jpg", 10);
        value << frontCover;
        apeItem (items, "Cover Art (Front)", value.getData(), value.getDataSize(), true);
    }
    const auto count = (juce::uint32) (texts.size() + (frontCover.isEmpty() ? 0 : 1));

    juce::MemoryOutputStream tag;
    // The header and the footer carry the same items size and item count, one before the items and
    // one after.
    apeHeader (tag, (juce::uint32) items.getDataSize(), count, true);
    tag << items.getMemoryBlock();
    apeHeader (tag, (juce::uint32) items.getDataSize(), count, false);
    return tag.getMemoryBlock();
}
} // namespace zelvo::test

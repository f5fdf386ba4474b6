#include "support/ApeWriter.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace zelvo::test
{
namespace
{
constexpr int fileVersion = 3990;
constexpr int compressionFast = 1000;
constexpr int descriptorBytes = 52;
constexpr int headerBytes = 24;

void littleEndian (juce::MemoryOutputStream& out, juce::uint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

juce::uint32 crc32 (const std::vector<juce::uint8>& bytes)
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 i = 0; i < 256; ++i)
        {
            auto c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    juce::uint32 crc = 0xffffffffu;
    for (auto b : bytes)
        crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// The decoder's sign: -1 for positive, 1 for negative.
int32_t inverseSign (int32_t x) { return (x < 0) - (x > 0); }

int32_t wrap (int64_t x) { return (int32_t) (uint32_t) (uint64_t) x; }

/** The range coder the decoder undoes: 32-bit code values of which the
    first byte read holds seven bits, renormalised a byte at a time once the
    range falls to 2^23. The interval's low end is kept whole (emitted bytes
    plus a 32-bit tail, carries running back into what was emitted), and the
    code that ends the frame is that low end itself. */
class RangeEncoder
{
public:
    void encode (juce::uint32 total, juce::uint32 low, juce::uint32 width)
    {
        normalise();
        const auto step = range / total;
        add ((juce::uint64) step * low);
        range = step * width;
    }

    void encodeShift (int shift, juce::uint32 low, juce::uint32 width)
    {
        normalise();
        const auto step = range >> shift;
        add ((juce::uint64) step * low);
        range = step * width;
    }

    // The stream's bytes: the low end shifted left by one, as the decoder
    // reads its first byte's top seven bits as its first code bits.
    std::vector<juce::uint8> finish()
    {
        for (int i = 3; i >= 0; --i)
            bytes.push_back ((juce::uint8) ((tail >> (8 * i)) & 0xff));
        // The three bytes in front of the first are placeholders of the tail.
        return std::vector<juce::uint8> (bytes.begin() + 3, bytes.end());
    }

private:
    void normalise()
    {
        while (range <= (1u << 23))
        {
            bytes.push_back ((juce::uint8) (tail >> 24));
            tail = (tail << 8) & 0xffffffffu;
            range <<= 8;
        }
    }

    void add (juce::uint64 amount)
    {
        tail += amount << 1;
        if (tail <= 0xffffffffu)
            return;
        tail &= 0xffffffffu;
        for (auto i = bytes.size(); i-- > 0;)
            if (++bytes[i] != 0)
                break;
    }

    std::vector<juce::uint8> bytes;
    juce::uint64 tail = 0; // the last four bytes of twice the low end
    juce::uint32 range = 1u << 7;
};

/** The adaptive coding of residuals of file version 3.99: an overflow
    symbol from a fixed table, then the remainder below a pivot that follows
    the running mean. */
class ResidualCoder
{
public:
    explicit ResidualCoder (RangeEncoder& coder) : rc (coder) {}

    void put (int32_t value)
    {
        const auto x = value > 0 ? (juce::uint32) value * 2 - 1 : (juce::uint32) (-(int64_t) value) * 2;
        const juce::uint32 pivot = std::max<juce::uint32> (1, ksum >> 5);
        const auto overflow = x / pivot;
        const auto base = x % pivot;

        static const juce::uint32 counts[22] = { 0, 19578, 36160, 48417, 56323, 60899, 63265, 64435,
                                                 64971, 65232, 65351, 65416, 65447, 65466, 65476, 65482,
                                                 65485, 65488, 65490, 65491, 65492, 65493 };
        if (overflow < 21)
            rc.encodeShift (16, counts[overflow], counts[overflow + 1] - counts[overflow]);
        else if (overflow < 63)
            rc.encodeShift (16, overflow + 65535 - 63, 1);
        else
        {
            rc.encodeShift (16, 65535, 1);
            rc.encodeShift (16, overflow >> 16, 1);
            rc.encodeShift (16, overflow & 0xffff, 1);
        }

        if (pivot < 0x10000)
            rc.encode (pivot, base, 1);
        else
        {
            int bits = 0;
            while ((pivot >> bits) & ~0xffffu)
                ++bits;
            rc.encode ((pivot >> bits) + 1, base >> bits, 1);
            rc.encode (1u << bits, base & ((1u << bits) - 1), 1);
        }

        const juce::uint32 limit = k != 0 ? 1u << (k + 4) : 0;
        ksum += ((x + 1) / 2) - ((ksum + 16) >> 5);
        if (ksum < limit)
            --k;
        else if (ksum >= (1u << (k + 5)))
            ++k;
    }

private:
    RangeEncoder& rc;
    juce::uint32 k = 10;
    juce::uint32 ksum = (1u << 10) * 16;
};

/** The decoder's prediction run forward: given the sample the decoder must
    give out, the residual that makes it do so, with the same state updates. */
class Predictor
{
public:
    // Stereo: `filter` 0 is the difference of the channels, 1 their mean.
    int32_t stereo (int32_t target, int filter)
    {
        const int delayA = filter == 0 ? 50 : 34;
        const int delayB = filter == 0 ? 42 : 26;
        const int adaptA = filter == 0 ? 18 : 14;
        const int adaptB = filter == 0 ? 10 : 5;
        auto* b = history.data() + position;

        b[delayA] = lastA[filter];
        b[adaptA] = inverseSign (b[delayA]);
        b[delayA - 1] = wrap ((int64_t) b[delayA] - b[delayA - 1]);
        b[adaptA - 1] = inverseSign (b[delayA - 1]);
        int64_t predictionA = 0;
        for (int i = 0; i < 4; ++i)
            predictionA += (int64_t) b[delayA - i] * coeffsA[filter][i];

        b[delayB] = wrap ((int64_t) filterA[filter ^ 1] - ((filterB[filter] * 31) >> 5));
        b[adaptB] = inverseSign (b[delayB]);
        b[delayB - 1] = wrap ((int64_t) b[delayB] - b[delayB - 1]);
        b[adaptB - 1] = inverseSign (b[delayB - 1]);
        filterB[filter] = filterA[filter ^ 1];
        int64_t predictionB = 0;
        for (int i = 0; i < 5; ++i)
            predictionB += (int64_t) b[delayB - i] * coeffsB[filter][i];

        const auto newLastA = wrap ((int64_t) target - ((filterA[filter] * 31) >> 5));
        const auto residual = wrap ((int64_t) newLastA - (wrap (wrap (predictionA) + (wrap (predictionB) >> 1)) >> 10));
        lastA[filter] = newLastA;
        filterA[filter] = target;

        const auto sign = inverseSign (residual);
        for (int i = 0; i < 4; ++i)
            coeffsA[filter][i] += b[adaptA - i] * sign;
        for (int i = 0; i < 5; ++i)
            coeffsB[filter][i] += b[adaptB - i] * sign;
        return residual;
    }

    int32_t mono (int32_t target)
    {
        auto* b = history.data() + position;
        b[50] = lastA[0];
        b[49] = wrap ((int64_t) b[50] - b[49]);
        int64_t predictionA = 0;
        for (int i = 0; i < 4; ++i)
            predictionA += (int64_t) b[50 - i] * coeffsA[0][i];
        const auto newLastA = wrap ((int64_t) target - ((filterA[0] * 31) >> 5));
        const auto residual = wrap ((int64_t) newLastA - (wrap (predictionA) >> 10));
        b[18] = inverseSign (b[50]);
        b[17] = inverseSign (b[49]);
        const auto sign = inverseSign (residual);
        for (int i = 0; i < 4; ++i)
            coeffsA[0][i] += b[18 - i] * sign;
        lastA[0] = newLastA;
        filterA[0] = target;
        return residual;
    }

    void nextBlock()
    {
        if (++position == historySize)
        {
            std::copy (history.begin() + historySize, history.begin() + historySize + predictorSize, history.begin());
            position = 0;
        }
    }

private:
    static constexpr int historySize = 512;
    static constexpr int predictorSize = 50;

    std::array<int32_t, historySize + predictorSize + 1> history {};
    int position = 0;
    int32_t lastA[2] {}, filterA[2] {}, filterB[2] {};
    int32_t coeffsA[2][4] { { 360, 317, -109, 98 }, { 360, 317, -109, 98 } };
    int32_t coeffsB[2][5] {};
};

// One frame as the decoder reads it (before its 32-bit words are swapped):
// the CRC of the PCM, a byte the decoder passes over, the range-coded
// residuals, and zeros up to a whole word.
std::vector<juce::uint8> encodeFrame (const Pcm16& pcm, juce::int64 first, int blocks)
{
    RangeEncoder rc;
    ResidualCoder riceY (rc), riceX (rc);
    Predictor predictor;
    std::vector<juce::uint8> pcmBytes;
    pcmBytes.reserve ((size_t) blocks * (size_t) pcm.channels * 2);

    for (int n = 0; n < blocks; ++n)
    {
        const auto* frame = pcm.interleaved.data() + (size_t) (first + n) * (size_t) pcm.channels;
        for (int c = 0; c < pcm.channels; ++c)
        {
            pcmBytes.push_back ((juce::uint8) (frame[c] & 0xff));
            pcmBytes.push_back ((juce::uint8) ((frame[c] >> 8) & 0xff));
        }
        if (pcm.channels == 1)
            riceY.put (predictor.mono (frame[0]));
        else
        {
            const int32_t left = frame[0], right = frame[1];
            const int32_t difference = right - left;
            const int32_t mean = left + difference / 2;
            const auto y = predictor.stereo (difference, 0);
            const auto x = predictor.stereo (mean, 1);
            riceY.put (y);
            riceX.put (x);
        }
        predictor.nextBlock();
    }

    std::vector<juce::uint8> frame;
    const auto crc = (crc32 (pcmBytes) >> 1) & 0x7fffffffu;
    for (int i = 3; i >= 0; --i)
        frame.push_back ((juce::uint8) ((crc >> (8 * i)) & 0xff));
    frame.push_back (0);
    const auto coded = rc.finish();
    frame.insert (frame.end(), coded.begin(), coded.end());
    frame.resize ((frame.size() + 4 + 3) / 4 * 4, 0);
    return frame;
}

void apeItem (juce::MemoryOutputStream& out, const char* key, const void* value, size_t size, bool binary)
{
    littleEndian (out, size, 4);
    littleEndian (out, binary ? 2 : 0, 4);
    out.write (key, std::strlen (key) + 1);
    out.write (value, size);
}
} // namespace

juce::MemoryBlock apeTag (const ApeTagContent& tag)
{
    juce::MemoryOutputStream items;
    int count = 0;
    const std::pair<const char*, juce::String> texts[] = { { "Title", tag.title },   { "Artist", tag.artist },
                                                           { "Album", tag.album },   { "Year", tag.year },
                                                           { "Track", tag.track },   { "Genre", tag.genre } };
    for (const auto& [key, text] : texts)
        if (text.isNotEmpty())
        {
            apeItem (items, key, text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
            ++count;
        }
    if (tag.cover.getSize() > 0)
    {
        juce::MemoryBlock value ("cover.jpg", 10);
        value.append (tag.cover.getData(), tag.cover.getSize());
        apeItem (items, "Cover Art (Front)", value.getData(), value.getSize(), true);
        ++count;
    }

    const auto size = items.getDataSize() + 32;
    juce::MemoryOutputStream out;
    for (const juce::uint32 flags : { 0xa0000000u, 0x80000000u }) // header, then footer
    {
        if (flags == 0x80000000u)
            out << items.getMemoryBlock();
        out.write ("APETAGEX", 8);
        littleEndian (out, 2000, 4);
        littleEndian (out, size, 4);
        littleEndian (out, (juce::uint64) count, 4);
        littleEndian (out, flags, 4);
        littleEndian (out, 0, 8);
    }
    return out.getMemoryBlock();
}

bool writeApe (const juce::File& file, const Pcm16& pcm, const ApeTagContent* tag, int blocksPerFrame)
{
    const auto frames = pcm.frames();
    if ((pcm.channels != 1 && pcm.channels != 2) || frames <= 0 || blocksPerFrame <= 0)
        return false;

    std::vector<std::vector<juce::uint8>> coded;
    for (juce::int64 first = 0; first < frames; first += blocksPerFrame)
        coded.push_back (encodeFrame (pcm, first, (int) std::min<juce::int64> (blocksPerFrame, frames - first)));
    const auto totalFrames = (juce::uint32) coded.size();
    const auto finalBlocks = (juce::uint32) (frames - (juce::int64) (totalFrames - 1) * blocksPerFrame);

    juce::uint64 audioBytes = 0;
    for (const auto& f : coded)
        audioBytes += f.size();

    juce::MemoryOutputStream out;
    out.write ("MAC ", 4);
    littleEndian (out, fileVersion, 2);
    littleEndian (out, 0, 2);
    littleEndian (out, descriptorBytes, 4);
    littleEndian (out, headerBytes, 4);
    littleEndian (out, totalFrames * 4u, 4);
    littleEndian (out, 0, 4);             // no stored WAV header: the decoder makes one
    littleEndian (out, audioBytes, 4);
    littleEndian (out, 0, 4);
    littleEndian (out, 0, 4);             // nothing after the audio in the WAV file
    littleEndian (out, 0, 8);             // the MD5 sum, which nothing here checks
    littleEndian (out, 0, 8);

    littleEndian (out, compressionFast, 2);
    littleEndian (out, 32, 2);            // "create the WAV header on decompression"
    littleEndian (out, (juce::uint64) blocksPerFrame, 4);
    littleEndian (out, finalBlocks, 4);
    littleEndian (out, totalFrames, 4);
    littleEndian (out, 16, 2);
    littleEndian (out, (juce::uint64) pcm.channels, 2);
    littleEndian (out, (juce::uint64) pcm.sampleRate, 4);

    auto offset = (juce::uint64) descriptorBytes + headerBytes + totalFrames * 4u;
    for (const auto& f : coded)
    {
        littleEndian (out, offset, 4);
        offset += f.size();
    }
    // The decoder reads each frame as 32-bit little-endian words.
    for (const auto& f : coded)
        for (size_t i = 0; i < f.size(); i += 4)
            for (size_t j = 4; j-- > 0;)
                out.writeByte ((char) f[i + j]);

    if (tag != nullptr)
        out << apeTag (*tag);

    return file.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace zelvo::test

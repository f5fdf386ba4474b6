/*
 * Encodes 16-bit PCM as a Shorten bit stream. A BitWriter packs bits into bytes, and writeShorten
 * emits the stream's header fields, a verbatim WAV or AIFF header stating the chosen length, each
 * block's channels as residuals of the cheapest fixed predictor, and a quit command. The body is
 * prefixed with a magic string and the version byte, padded with four zero bytes and written over
 * the file in one go.
 */
#include "support/ShortenWriter.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace zelvo::test
{
namespace
{
constexpr int version = 2;
constexpr int typeS16BigEndian = 3;
constexpr int typeS16LittleEndian = 5;
constexpr int wrap = 3; // samples of history each block carries to the next

enum Command
{
    diff0 = 0,
    diff1 = 1,
    diff2 = 2,
    diff3 = 3,
    quit = 4,
    blockSizeCommand = 5,
    verbatim = 9
};

class BitWriter
{
public:
    void bit (bool one)
    {
        // The new bit shifts in at the bottom, so the first bit written ends up as the byte's
        // highest bit, and every eighth bit stores the byte.
        current = (juce::uint8) ((current << 1) | (one ? 1 : 0));
        if (++used == 8)
        {
            bytes.push_back (current);
            current = 0;
            used = 0;
        }
    }

    void bits (juce::uint32 value, int count)
    {
        for (int i = count; --i >= 0;)
            bit (((value >> i) & 1) != 0);
    }

    // Shorten's unsigned code: the high part in unary (zeros ended by a one),
    // then the low `k` bits.
    void unsignedCode (juce::uint32 value, int k)
    {
        // For value 5 and k 1, the high part 5 >> 1 = 2 gives two zeros, then the stop bit 1, then
        // the low bit 1: 0011.
        for (auto high = value >> k; high > 0; --high)
            bit (false);
        bit (true);
        bits (value & ((1u << k) - 1), k);
    }

    // The sign goes in the lowest bit, with one more low bit.
    void signedCode (int32_t value, int k)
    {
        // A non-negative v maps to 2v and a negative v to 2(-v-1)+1, so 3 becomes 6 and -3 becomes
        // 5.
        const auto u = value >= 0 ? (juce::uint32) value << 1 : ((juce::uint32) ~value << 1) | 1u;
        unsignedCode (u, k + 1);
    }

    // A value with its own width first.
    void longCode (juce::uint32 value)
    {
        int width = 0;
        // The width is the count of significant bits. For 5 it is 3, sent as unsignedCode(3, 2) =
        // 1 11, then 5 as unsignedCode(5, 3) = 1 101. Zero has width 0 and costs 1 00 then 1.
        while (width < 32 && (value >> width) != 0)
            ++width;
        unsignedCode ((juce::uint32) width, 2);
        unsignedCode (value, width);
    }

    std::vector<juce::uint8> finish()
    {
        while (used != 0)
            bit (false);
        return bytes;
    }

private:
    std::vector<juce::uint8> bytes;
    juce::uint8 current = 0;
    int used = 0;
};

juce::uint32 statedBytes (const Pcm16& pcm, ShortenHeaderSize size)
{
    const auto dataBytes = (juce::uint32) (pcm.interleaved.size() * 2);
    // The real size is two bytes per sample. The streaming header states 0, and the oversized
    // claim states a value just under 4 GiB.
    return size == ShortenHeaderSize::exact ? dataBytes : size == ShortenHeaderSize::unknown ? 0u : 0xfffffff0u;
}

std::vector<juce::uint8> bytesOf (const juce::MemoryOutputStream& out)
{
    const auto* data = static_cast<const juce::uint8*> (out.getData());
    return { data, data + out.getDataSize() };
}

std::vector<juce::uint8> wavHeader (const Pcm16& pcm, ShortenHeaderSize size)
{
    const auto stated = statedBytes (pcm, size);
    juce::MemoryOutputStream out;
    auto le = [&out] (juce::uint32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.writeByte ((char) ((value >> (8 * i)) & 0xff));
    };
    out.write ("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of fmt chunk and 8 of data chunk
    // header make 36, plus the data. A streaming header states 0 here too.
    le (stated == 0 ? 0 : stated + 36, 4);
    out.write ("WAVEfmt ", 8);
    le (16, 4);
    le (1, 2);
    le ((juce::uint32) pcm.channels, 2);
    le ((juce::uint32) pcm.sampleRate, 4);
    le ((juce::uint32) (pcm.sampleRate * pcm.channels * 2), 4);
    le ((juce::uint32) (pcm.channels * 2), 2);
    le (16, 2);
    out.write ("data", 4);
    le (stated, 4);
    return bytesOf (out);
}

// AIFF counts frames rather than bytes, and states the rate as an 80-bit float.
std::vector<juce::uint8> aiffHeader (const Pcm16& pcm, ShortenHeaderSize size)
{
    const auto stated = statedBytes (pcm, size);
    const auto frames = stated / (juce::uint32) (pcm.channels * 2);
    juce::MemoryOutputStream out;
    auto be = [&out] (juce::uint64 value, int bytes)
    {
        for (int i = bytes; --i >= 0;)
            out.writeByte ((char) ((value >> (8 * i)) & 0xff));
    };
    // exponent is floor(log2(rate)). For 44100 it is 15, since 32768 <= 44100 < 65536, so the
    // exponent field is 16383 + 15 = 16398, and shifting 44100 left by 48 puts its top bit at bit
    // 63 of the mantissa.
    int exponent = 0;
    while ((pcm.sampleRate >> (exponent + 1)) != 0)
        ++exponent;
    out.write ("FORM", 4);
    // The FORM size counts AIFF (4), the COMM chunk (26), the SSND header (8) and its offset and
    // block size (8), 46 in all, plus the data.
    be (stated == 0 ? 0 : stated + 46, 4);
    out.write ("AIFFCOMM", 8);
    be (18, 4);
    be ((juce::uint64) pcm.channels, 2);
    be (frames, 4);
    be (16, 2);
    be ((juce::uint64) (16383 + exponent), 2);
    be ((juce::uint64) pcm.sampleRate << (63 - exponent), 8);
    out.write ("SSND", 4);
    be (stated == 0 ? 0 : stated + 8, 4);
    be (0, 8);
    return bytesOf (out);
}

int64_t prediction (const int32_t* history, int order)
{
    switch (order)
    {
        // history[-1] is the sample just before. Order 1 repeats it, order 2 extends a line and
        // order 3 a parabola, so 10 then 20 predict 30 at order 2. Order 0 predicts 0, which
        // leaves the sample itself as the residual.
        case 1: return history[-1];
        case 2: return 2 * (int64_t) history[-1] - history[-2];
        case 3: return 3 * (int64_t) history[-1] - 3 * (int64_t) history[-2] + history[-3];
        default: return 0;
    }
}

// The cheapest width of the low part for these residuals.
int bestWidth (const std::vector<int32_t>& residuals)
{
    int best = 0;
    juce::uint64 bestCost = std::numeric_limits<juce::uint64>::max();
    for (int k = 0; k < 24; ++k)
    {
        juce::uint64 cost = 0;
        for (auto r : residuals)
        {
            const auto u = r >= 0 ? (juce::uint64) r << 1 : ((juce::uint64) (-(int64_t) r - 1) << 1) | 1u;
            // Each residual costs what signedCode spends with k+1 low bits: the unary part u >>
            // (k+1), the stop bit and k+1 bits. Residual 3 (u 6) at k 1 costs 1 + 1 + 2 = 4.
            cost += (u >> (k + 1)) + 1 + (juce::uint64) k + 1;
        }
        if (cost < bestCost)
        {
            bestCost = cost;
            best = k;
        }
    }
    return best;
}
} // namespace

bool writeShorten (const juce::File& file, const Pcm16& pcm, ShortenHeaderSize size, int blockSize, bool aiff)
{
    const auto frames = pcm.frames();
    // Anything outside 1 to 8 channels, at least one frame and a block size of 1 to 65535 returns
    // false before any file is touched.
    if (pcm.channels < 1 || pcm.channels > 8 || frames <= 0 || blockSize < 1 || blockSize > 65535)
        return false;

    BitWriter out;
    out.longCode (aiff ? typeS16BigEndian : typeS16LittleEndian);
    out.longCode ((juce::uint32) pcm.channels);
    out.longCode ((juce::uint32) blockSize);
    out.longCode (0); // no LPC beyond the fixed predictors
    out.longCode (0); // no running mean
    out.longCode (0); // no bytes skipped

    const auto header = aiff ? aiffHeader (pcm, size) : wavHeader (pcm, size);
    out.unsignedCode (verbatim, 2);
    out.unsignedCode ((juce::uint32) header.size(), 5);
    for (auto b : header)
        out.unsignedCode (b, 8);

    // Each channel's samples, after `wrap` samples of history (zeros at first).
    std::vector<std::vector<int32_t>> channels ((size_t) pcm.channels,
                                                std::vector<int32_t> ((size_t) (frames + wrap), 0));
    for (juce::int64 n = 0; n < frames; ++n)
        for (int c = 0; c < pcm.channels; ++c)
            channels[(size_t) c][(size_t) (n + wrap)] = pcm.interleaved[(size_t) (n * pcm.channels + c)];

    int currentBlock = blockSize;
    for (juce::int64 first = 0; first < frames; first += currentBlock)
    {
        const auto length = (int) std::min<juce::int64> (currentBlock, frames - first);
        // Only the last block can be shorter, and it is announced by a block-size command. 1000
        // frames in blocks of 256 give three full blocks and one of 232.
        if (length != currentBlock)
        {
            out.unsignedCode (blockSizeCommand, 2);
            out.longCode ((juce::uint32) length);
            currentBlock = length;
        }
        for (auto& samples : channels)
        {
            // block points into the padded array, so the three history reads see the previous
            // block's last samples, or the leading zeros for the first block.
            const auto* block = samples.data() + wrap + first;
            std::vector<int32_t> best;
            int bestOrder = 0;
            juce::uint64 bestSum = std::numeric_limits<juce::uint64>::max();
            // Each order is tried, and a strictly smaller sum of absolute residuals is needed to
            // win, so a tie keeps the lower order.
            for (int order = 0; order <= 3; ++order)
            {
                std::vector<int32_t> residuals ((size_t) length);
                juce::uint64 sum = 0;
                for (int i = 0; i < length; ++i)
                {
                    residuals[(size_t) i] = (int32_t) (block[i] - prediction (block + i, order));
                    sum += (juce::uint64) std::llabs (residuals[(size_t) i]);
                }
                if (sum < bestSum)
                {
                    bestSum = sum;
                    bestOrder = order;
                    best = std::move (residuals);
                }
            }
            const int width = bestWidth (best);
            out.unsignedCode ((juce::uint32) (diff0 + bestOrder), 2);
            out.unsignedCode ((juce::uint32) width, 3);
            for (auto r : best)
                out.signedCode (r, width);
        }
    }
    out.unsignedCode (quit, 2);

    juce::MemoryOutputStream written;
    written.write ("ajkg", 4);
    written.writeByte ((char) version);
    const auto body = out.finish();
    written.write (body.data(), body.size());
    // Encoders leave the last bits in a zero-padded word or more.
    for (int i = 0; i < 4; ++i)
        written.writeByte (0);
    return file.replaceWithData (written.getData(), written.getDataSize());
}
} // namespace zelvo::test

/*
 * Streams bytes into a 64-byte buffer and compresses each full block into the five-word state.
 * update fills and flushes the buffer. finish feeds the padding and the bit length through update
 * itself, then reads the state out big-endian. It must come last, since the padding changes the
 * state. of runs all three steps for one buffer.
 */
#include "cd/Sha1.h"

#include <cstring>

namespace zelvo
{
namespace
{
// Callers pass 1, 5 and 30, which keeps both shift amounts below 32.
constexpr uint32_t rotl (uint32_t x, int n) noexcept { return (x << n) | (x >> (32 - n)); }
} // namespace

Sha1::Sha1() : state { 0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u } {}

void Sha1::processBlock (const uint8_t* block)
{
    uint32_t w[80];
    // Words are read big-endian: bytes 0x61 0x62 0x63 0x80 give 0x61626380.
    for (int t = 0; t < 16; ++t)
        w[t] = (uint32_t) block[4 * t] << 24 | (uint32_t) block[4 * t + 1] << 16
             | (uint32_t) block[4 * t + 2] << 8 | (uint32_t) block[4 * t + 3];
    for (int t = 16; t < 80; ++t)
        w[t] = rotl (w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int t = 0; t < 80; ++t)
    {
        uint32_t f, k;
        // The 80 steps fall into four groups of 20, each with its own function and constant.
        if (t < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        }
        else if (t < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        }
        else if (t < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const uint32_t temp = rotl (a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rotl (b, 30);
        b = a;
        a = temp;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void Sha1::update (const void* data, size_t size)
{
    auto* bytes = static_cast<const uint8_t*> (data);
    totalBytes += size;
    while (size > 0)
    {
        // Copies no more than the free space and flushes when the buffer is full, so input of any
        // size is taken in pieces.
        const size_t n = std::min (size, buffer.size() - buffered);
        std::memcpy (buffer.data() + buffered, bytes, n);
        buffered += n;
        bytes += n;
        size -= n;
        if (buffered == buffer.size())
        {
            processBlock (buffer.data());
            buffered = 0;
        }
    }
}

Sha1::Digest Sha1::finish()
{
    // Read before padding, since each update below adds to totalBytes.
    const uint64_t bits = totalBytes * 8;
    const uint8_t one = 0x80;
    update (&one, 1);
    const uint8_t zero = 0;
    // Stopping at 56 leaves room for the 8-byte length. If the 0x80 byte lands past 56, the zeros
    // run through a full block first. A 3-byte message fits in one block: the 0x80 byte at 3,
    // zeros up to 56, then the value 24.
    while (buffered != 56)
        update (&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = (uint8_t) (bits >> (56 - 8 * i));
    update (length, 8);

    Digest digest;
    // Each state word goes out most significant byte first.
    for (size_t i = 0; i < 5; ++i)
        for (size_t j = 0; j < 4; ++j)
            digest[4 * i + j] = (uint8_t) (state[i] >> (24 - 8 * j));
    return digest;
}

Sha1::Digest Sha1::of (const void* data, size_t size)
{
    Sha1 sha;
    sha.update (data, size);
    return sha.finish();
}
} // namespace zelvo

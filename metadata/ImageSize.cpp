/*
 * Reads the pixel size of a PNG or JPEG held in memory without decoding it. read() tries the PNG
 * signature and IHDR chunk first, then walks JPEG marker segments up to the first frame header.
 * Both paths clamp their sides through sizeOf().
 */
#include "metadata/ImageSize.h"

#include <cstdint>
#include <cstring>

namespace zelvo
{
namespace
{
using Bytes = const std::uint8_t*;

int bigEndian16 (Bytes p)    { return (p[0] << 8) | p[1]; }

long long bigEndian32 (Bytes p)
{
    return ((long long) p[0] << 24) | ((long long) p[1] << 16) | ((long long) p[2] << 8) | (long long) p[3];
}

// A PNG side of 4294967295 would not fit an int; it becomes 2147483647 instead.
std::optional<ImageSize> sizeOf (long long width, long long height)
{
    // A side past what an int holds is as good as endless.
    constexpr long long endless = 0x7fffffff;
    return ImageSize { (int) (width > endless ? endless : width), (int) (height > endless ? endless : height) };
}

std::optional<ImageSize> pngSize (Bytes p, size_t size)
{
    static const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // IHDR has to be the first chunk: its type sits at byte 12, and width and height follow
    // big-endian at 16 and 20, so 24 bytes are needed.
    if (size < 24 || std::memcmp (p, signature, sizeof (signature)) != 0 || std::memcmp (p + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return sizeOf (bigEndian32 (p + 16), bigEndian32 (p + 20));
}

bool isFrameHeader (int marker)
{
    // Every start-of-frame marker, but not DHT (C4), JPG (C8) or DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

std::optional<ImageSize> jpegSize (Bytes p, size_t size)
{
    if (size < 4 || p[0] != 0xff || p[1] != 0xd8)
        return std::nullopt;

    size_t at = 2;
    // A segment is ff, a marker and, for most markers, a two-byte length that counts itself but
    // not the marker; the loop needs those four bytes in hand.
    while (at + 4 <= size)
    {
        if (p[at] != 0xff)
            return std::nullopt;

        const int marker = p[at + 1];
        // Stepping one byte lands on the second ff, which is then read as the start of the marker.
        if (marker == 0xff) // fill byte
        {
            ++at;
            continue;
        }
        // SOI, TEM and the RST markers carry no length, so only their two bytes are skipped.
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
        {
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) // the end, or entropy-coded data before any frame
            return std::nullopt;

        const size_t length = (size_t) bigEndian16 (p + at + 2);
        if (length < 2)
            return std::nullopt;

        if (isFrameHeader (marker))
        {
            // After the length come the precision at +4, the height at +5 and the width at +7, so
            // width is passed first below and 9 bytes must be present.
            if (length < 7 || at + 9 > size)
                return std::nullopt;
            return sizeOf (bigEndian16 (p + at + 7), bigEndian16 (p + at + 5));
        }
        // Example: an APP0 segment at 2 with length 16 moves the walk to 20.
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageSize> ImageSize::read (const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;

    const auto bytes = static_cast<Bytes> (data);
    if (auto png = pngSize (bytes, size))
        return png;
    return jpegSize (bytes, size);
}
} // namespace zelvo

/*
 * Builds image bytes for the picture decoder tests: real PNG and JPEG encodes of a flat colour, a
 * fixed one-pixel GIF, truncated copies, and copies whose headers claim a size their data does not
 * hold. The claiming helpers start from a small valid encode and patch only the size fields, so
 * the input stays a few hundred bytes whatever it claims.
 */
#include "PictureFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace zelvo::test
{
namespace
{
Bytes encoded (juce::ImageFileFormat& format, int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    // A failed encode fails the test; the bytes written so far are still returned.
    EXPECT_TRUE (format.writeImageToStream (image, out));
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}
} // namespace

Bytes png (int width, int height, juce::Colour colour)  { juce::PNGImageFormat f;  return encoded (f, width, height, colour); }
Bytes jpeg (int width, int height, juce::Colour colour) { juce::JPEGImageFormat f; return encoded (f, width, height, colour); }

Bytes gif()
{
    return { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
             0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3b };
}

Bytes cut (Bytes bytes, size_t length)
{
    // The vector is taken by value, so the caller's bytes are untouched; a length past the end
    // pads with zeros.
    bytes.resize (length);
    return bytes;
}

Bytes pngClaiming (std::uint32_t width, std::uint32_t height)
{
    auto b = png (2, 2);
    auto be32 = [&b] (size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + (size_t) i] = (std::uint8_t) (v >> (24 - 8 * i));
    };
    // Width and height of IHDR sit at 16 and 20, after the 8-byte signature and the chunk's length
    // and type.
    be32 (16, width);
    be32 (20, height);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from 12, so the patched
    // header still checks out.
    be32 (29, (std::uint32_t) crc32 (0, b.data() + 12, 17));
    return b;
}

Bytes jpegClaiming (int width, int height)
{
    auto b = jpeg (8, 8);
    // Patches the first baseline frame header; if none is found the bytes come back unchanged.
    for (size_t at = 2; at + 9 < b.size(); ++at)
        if (b[at] == 0xff && b[at + 1] == 0xc0)
        {
            // Height and width follow the marker, its 2-byte length and the precision byte; only
            // their low 16 bits are kept.
            b[at + 5] = (std::uint8_t) (height >> 8);
            b[at + 6] = (std::uint8_t) height;
            b[at + 7] = (std::uint8_t) (width >> 8);
            b[at + 8] = (std::uint8_t) width;
            break;
        }
    return b;
}

juce::MemoryBlock block (const Bytes& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size());
}
} // namespace zelvo::test

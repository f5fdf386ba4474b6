#include "metadata/ArtworkLoading.h"
#include "metadata/ImageSize.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace zelvo
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes encoded (juce::ImageFileFormat& format, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::teal);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

Bytes png (int width, int height)  { juce::PNGImageFormat f;  return encoded (f, width, height); }
Bytes jpeg (int width, int height) { juce::JPEGImageFormat f; return encoded (f, width, height); }

// A one-pixel GIF, with a comment extension before its frame.
Bytes gif (int screenWidth, int screenHeight, int frameWidth, int frameHeight)
{
    Bytes b { 'G', 'I', 'F', '8', '9', 'a' };
    auto le16 = [&b] (int v) { b.push_back ((std::uint8_t) (v & 0xff)); b.push_back ((std::uint8_t) (v >> 8)); };
    le16 (screenWidth);
    le16 (screenHeight);
    b.insert (b.end(), { 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff }); // two-colour table
    b.insert (b.end(), { 0x21, 0xfe, 3, 'z', 'l', 'v', 0 });           // comment
    b.push_back (0x2c);
    le16 (0);
    le16 (0);
    le16 (frameWidth);
    le16 (frameHeight);
    b.insert (b.end(), { 0, 2, 2, 0x44, 0x01, 0, 0x3b });
    return b;
}

// The PNG with its header claiming another size, its checksum made good, so
// that a decoder would believe it.
Bytes pngClaiming (juce::uint32 width, juce::uint32 height)
{
    auto b = png (2, 2);
    auto be32 = [&b] (size_t at, juce::uint32 v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + (size_t) i] = (std::uint8_t) (v >> (24 - 8 * i));
    };
    be32 (16, width);
    be32 (20, height);
    be32 (29, (juce::uint32) crc32 (0, b.data() + 12, 17));
    return b;
}

// The JPEG with its frame header claiming another size.
Bytes jpegClaiming (int width, int height)
{
    auto b = jpeg (8, 8);
    for (size_t at = 2; at + 9 < b.size(); ++at)
        if (b[at] == 0xff && b[at + 1] == 0xc0)
        {
            b[at + 5] = (std::uint8_t) (height >> 8);
            b[at + 6] = (std::uint8_t) height;
            b[at + 7] = (std::uint8_t) (width >> 8);
            b[at + 8] = (std::uint8_t) width;
            break;
        }
    return b;
}

Bytes cut (Bytes b, size_t length)
{
    b.resize (length);
    return b;
}

struct SizeCase
{
    const char* name;
    Bytes bytes;
    std::optional<std::pair<int, int>> expected;
};

TEST (ImageSize, ReadsTheSizeFromEachFormatsHeader)
{
    const SizeCase cases[] = {
        { "PNG", png (300, 200), std::pair (300, 200) },
        { "JPEG after its JFIF segment", jpeg (640, 480), std::pair (640, 480) },
        { "GIF after a comment", gif (1, 1, 1, 1), std::pair (1, 1) },
        { "GIF whose frame is larger than its screen", gif (1, 1, 5000, 9), std::pair (5000, 9) },
        { "PNG past the int range", pngClaiming (0xffffffffu, 3), std::pair (0x7fffffff, 3) },
        { "PNG cut inside its header", cut (png (4, 4), 20), std::nullopt },
        { "JPEG cut before its frame", cut (jpeg (4, 4), 10), std::nullopt },
        { "GIF without a frame", cut (gif (1, 1, 1, 1), 26), std::nullopt },
        { "a BMP", Bytes { 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, std::nullopt },
        { "nothing", Bytes(), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto size = ImageSize::read (c.bytes.data(), c.bytes.size());
        ASSERT_EQ (size.has_value(), c.expected.has_value());
        if (size)
        {
            EXPECT_EQ (size->width, c.expected->first);
            EXPECT_EQ (size->height, c.expected->second);
        }
    }
}

// A few hundred bytes may claim a picture whose decoding alone would take
// gigabytes; such a picture is refused before it is decoded, while a real
// cover of any usual size decodes as before.
TEST (ImageSize, APictureClaimingMoreThanAnyCoverIsNotDecoded)
{
    auto block = [] (const Bytes& b) { return juce::MemoryBlock (b.data(), b.size()); };

    EXPECT_FALSE (decodeImage (block (pngClaiming (60000, 60000))).isValid());
    EXPECT_FALSE (decodeImage (block (jpegClaiming (65000, 65000))).isValid());
    EXPECT_FALSE (decodeImage (block (gif (1, 1, 65535, 65535))).isValid());

    const auto real = decodeImage (block (jpeg (3000, 3000)));
    EXPECT_EQ (real.getWidth(), 3000);
    EXPECT_EQ (decodeImage (block (gif (1, 1, 1, 1))).getWidth(), 1);
}
} // namespace
} // namespace zelvo

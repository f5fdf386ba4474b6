#include "PictureFixtures.h"

#include "metadata/ArtworkLoading.h"
#include "metadata/ImageSize.h"
#include "metadata/PictureDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace zelvo
{
namespace
{
using test::Bytes;

juce::Image decode (const Bytes& bytes)
{
    return PictureDecoder::decode (bytes.data(), bytes.size());
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// The PNG with a text chunk after its header whose checksum is wrong: damage
// in a part a viewer may skip, which the framework's own loader crashed on.
Bytes pngWithDamagedTextChunk()
{
    auto b = test::png (8, 8);
    const Bytes chunk { 0, 0, 0, 5, 't', 'E', 'X', 't', 'a', 0, 'b', 'c', 'd', 0xde, 0xad, 0xbe, 0xef };
    b.insert (b.begin() + 33, chunk.begin(), chunk.end());
    return b;
}

// The JPEG with its entropy-coded data overwritten from the middle on.
Bytes jpegWithGarbledScan()
{
    auto b = test::jpeg (64, 64, juce::Colours::orange);
    for (size_t i = b.size() / 2; i + 2 < b.size(); ++i)
        b[i] = (std::uint8_t) (i * 37);
    return b;
}

TEST (PictureDecoder, PngAndJpegDecodeToTheirSizeAndColours)
{
    const auto translucent = juce::Colour ((juce::uint8) 0x80, (juce::uint8) 0x40, (juce::uint8) 0xc0, (juce::uint8) 0x80);
    // Premultiplied and back, each channel may move a few steps at half alpha.
    const auto png = decode (test::png (30, 20, translucent));
    ASSERT_TRUE (png.isValid());
    EXPECT_EQ (png.getBounds(), juce::Rectangle<int> (30, 20));
    EXPECT_TRUE (near (png.getPixelAt (29, 19), translucent, 4)) << png.getPixelAt (29, 19).toDisplayString (true);

    const auto jpeg = decode (test::jpeg (33, 17, juce::Colours::teal));
    ASSERT_TRUE (jpeg.isValid());
    EXPECT_EQ (jpeg.getBounds(), juce::Rectangle<int> (33, 17));
    EXPECT_TRUE (near (jpeg.getPixelAt (16, 8), juce::Colours::teal, 8)) << jpeg.getPixelAt (16, 8).toDisplayString (true);

    // Through the one entry the rest of the program uses.
    EXPECT_EQ (decodeImage (test::block (test::jpeg (3000, 3000))).getWidth(), 3000);
}

// A few hundred bytes may claim a picture whose decoding alone would take
// gigabytes; such a picture is refused before it is decoded. Formats covers
// do not come in are not decoded at all.
TEST (PictureDecoder, RefusesWhatNoCoverIs)
{
    const std::pair<const char*, Bytes> cases[] = {
        { "PNG claiming 60,000 square", test::pngClaiming (60000, 60000) },
        { "JPEG claiming 65,000 square", test::jpegClaiming (65000, 65000) },
        { "GIF", test::gif() },
        { "text", Bytes { 'h', 'e', 'l', 'l', 'o' } },
        { "nothing", Bytes() },
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE (decode (bytes).isValid()) << name;
}

// Damaged pictures end cleanly: nothing, or a picture of the size its header
// gave (a JPEG cut short keeps what its data holds).
TEST (PictureDecoder, DamagedPicturesEndCleanly)
{
    const auto jpeg = test::jpeg (64, 48, juce::Colours::orange);
    const std::pair<const char*, Bytes> cases[] = {
        { "PNG with a damaged text chunk", pngWithDamagedTextChunk() },
        { "PNG cut in its data", test::cut (test::png (64, 48), test::png (64, 48).size() - 20) },
        { "JPEG cut in half", test::cut (jpeg, jpeg.size() / 2) },
        { "JPEG cut after its frame header", test::cut (jpeg, 200) },
        { "JPEG with a garbled scan", jpegWithGarbledScan() },
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        const auto image = decode (bytes);
        if (image.isValid())
        {
            const auto claimed = ImageSize::read (bytes.data(), bytes.size());
            ASSERT_TRUE (claimed.has_value());
            EXPECT_EQ (image.getWidth(), claimed->width);
            EXPECT_EQ (image.getHeight(), claimed->height);
        }
    }

    // What the fuzzer found is kept with its inputs; each must end as cleanly.
    for (const auto& file : juce::File (ZELVO_SOURCE_DIR "/fuzz/regressions/images").findChildFiles (juce::File::findFiles, false))
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto image = PictureDecoder::decode (bytes.getData(), bytes.getSize());
        EXPECT_LE ((long long) image.getWidth() * image.getHeight(), ImageSize::largestCover);
    }
}
} // namespace
} // namespace zelvo

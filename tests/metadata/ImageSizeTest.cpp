/*
 * Checks ImageSize::read on PNG and JPEG headers built by the picture fixtures. It also checks
 * that truncated data, formats it does not read and empty input give no size.
 */
#include "PictureFixtures.h"

#include "metadata/ImageSize.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::Bytes;

struct SizeCase
{
    const char* name;
    Bytes bytes;
    std::optional<std::pair<int, int>> expected;
};

TEST (ImageSize, ReadsTheSizeFromEachFormatsHeader)
{
    // A PNG that claims 0xffffffff for its width comes back clamped to 0x7fffffff, the largest
    // int. Cuts at 20 and 10 bytes end before the size fields.
    const SizeCase cases[] = {
        { "PNG", test::png (300, 200), std::pair (300, 200) },
        { "JPEG after its JFIF segment", test::jpeg (640, 480), std::pair (640, 480) },
        { "PNG past the int range", test::pngClaiming (0xffffffffu, 3), std::pair (0x7fffffff, 3) },
        { "PNG cut inside its header", test::cut (test::png (4, 4), 20), std::nullopt },
        { "JPEG cut before its frame", test::cut (test::jpeg (4, 4), 10), std::nullopt },
        { "a GIF", test::gif(), std::nullopt },
        { "a BMP", Bytes { 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, std::nullopt },
        { "nothing", Bytes(), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto size = ImageSize::read (c.bytes.data(), c.bytes.size());
        // Whether a size was found must match first, so expected is only dereferenced when both
        // sides have one.
        ASSERT_EQ (size.has_value(), c.expected.has_value());
        if (size)
        {
            EXPECT_EQ (size->width, c.expected->first);
            EXPECT_EQ (size->height, c.expected->second);
        }
    }
}
} // namespace
} // namespace zelvo

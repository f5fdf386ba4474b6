#include "Rendering.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
struct HslCase
{
    float h, s, l;
    juce::uint32 argb;
};

TEST (Palette, HslConversionMatchesTheListedValues)
{
    const HslCase cases[] = {
        { 226, 57, 7, 0xff080c1c },  { 227, 35, 20, 0xff212945 }, { 212, 48, 94, 0xffe8eff7 },
        { 227, 40, 11, 0xff111627 }, { 212, 48, 97, 0xfff4f7fb }, { 227, 36, 15, 0xff181e34 },
        { 213, 80, 88, 0xffc8def9 }, { 0, 0, 55, 0xff8c8c8c },    { 0, 0, 45, 0xff737373 },
        { 0, 0, 25, 0xff404040 },    { 0, 0, 80, 0xffcccccc },    { 348, 83, 47, 0xffdb143c },
        // Primaries and the ends of the lightness scale.
        { 0, 100, 50, 0xffff0000 },  { 120, 100, 50, 0xff00ff00 }, { 240, 100, 50, 0xff0000ff },
        { 300, 50, 0, 0xff000000 },  { 60, 70, 100, 0xffffffff },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Palette::fromHsl (c.h, c.s, c.l).getARGB(), c.argb)
            << "HSL " << c.h << ", " << c.s << ", " << c.l << " gave " << test::hex (Palette::fromHsl (c.h, c.s, c.l));
}

struct PaletteCase
{
    const char* name;
    juce::Colour Palette::*member;
    juce::uint32 dark;
    juce::uint32 light;
};

TEST (Palette, BothThemesHaveEveryListedColour)
{
    const PaletteCase cases[] = {
        { "background", &Palette::background, 0xff080c1c, 0xffffffff },
        { "surface", &Palette::surface, 0xff212945, 0xffe8eff7 },
        { "field", &Palette::field, 0xff111627, 0xfff4f7fb },
        { "hover", &Palette::hover, 0xff181e34, 0xffe8eff7 },
        { "pressed", &Palette::pressed, 0xff212945, 0xffc8def9 },
        { "text", &Palette::text, 0xffffffff, 0xff000000 },
        { "textDim", &Palette::textDim, 0xff8c8c8c, 0xff737373 },
        { "accent", &Palette::accent, 0xffe4007c, 0xffe4007c },
        { "onAccent", &Palette::onAccent, 0xffffffff, 0xffffffff },
        { "track", &Palette::track, 0xff404040, 0xffcccccc },
        { "progress", &Palette::progress, 0xffe4007c, 0xffe4007c },
        { "divider", &Palette::divider, 0x14ffffff, 0x14000000 },
        { "danger", &Palette::danger, 0xffdb143c, 0xffdb143c },
    };

    const auto dark = Palette::dark();
    const auto light = Palette::light();

    for (const auto& c : cases)
    {
        EXPECT_EQ ((dark.*c.member).getARGB(), c.dark) << "dark " << c.name << " is " << test::hex (dark.*c.member);
        EXPECT_EQ ((light.*c.member).getARGB(), c.light) << "light " << c.name << " is " << test::hex (light.*c.member);
    }
}
} // namespace
} // namespace zelvo

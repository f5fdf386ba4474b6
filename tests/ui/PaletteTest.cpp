/*
 * Checks Palette's HSL-to-colour conversion against listed ARGB values, and checks contrast,
 * brightness and opacity rules between roles for both the dark and light palettes from themes().
 * Roles are picked through pointers to Palette's colour members, so one table of cases runs
 * against each palette. test::contrast gives the ratio that is compared with the minimums, and
 * failures print the colours through test::hex.
 */
#include "Rendering.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Hue is in degrees, and saturation and lightness are in percent (red's case reads 0, 100, 50),
// followed by the expected ARGB.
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

    // As a worked case, hue 120 at full saturation and half lightness must give pure green,
    // 0xff00ff00. The cases at lightness 0 and 100 expect black and white whatever their hue and
    // saturation.
    for (const auto& c : cases)
        EXPECT_EQ (Palette::fromHsl (c.h, c.s, c.l).getARGB(), c.argb)
            << "HSL " << c.h << ", " << c.s << ", " << c.l << " gave " << test::hex (Palette::fromHsl (c.h, c.s, c.l));
}

// Made when asked for: the palettes' colours are not there yet while the
// statics of the test program are made.
std::vector<std::pair<const char*, Palette>> themes()
{
    // Dark comes before light, and the name labels every failure message.
    return { { "dark", Palette::dark() }, { "light", Palette::light() } };
}

// The least contrast the accessibility guidelines accept for text, and for
// large text and the parts of controls.
constexpr double forText = 4.5;
constexpr double forControls = 3.0;

// One foreground role drawn on one background role, with the least ratio the pair must reach.
struct ContrastCase
{
    const char* what;
    // A pointer to a Palette colour member, read as palette.*foreground for whichever palette is
    // under test.
    juce::Colour Palette::*foreground;
    juce::Colour Palette::*background;
    double minimum;
};

TEST (Palette, EveryRoleStandsOutFromWhatItIsDrawnOn)
{
    // Plain text needs 4.5 on every surface. Dim text needs 4.5 only on the page background and
    // 3.0 elsewhere, while accent, progress and danger need 3.0.
    const ContrastCase cases[] = {
        { "text on the page", &Palette::text, &Palette::background, forText },
        { "text on the navigation bar and menus", &Palette::text, &Palette::surface, forText },
        { "text in fields", &Palette::text, &Palette::field, forText },
        { "text on a hovered row", &Palette::text, &Palette::hover, forText },
        { "text on a selected row", &Palette::text, &Palette::pressed, forText },
        { "text on the accent", &Palette::onAccent, &Palette::accent, forText },
        { "secondary text on the page", &Palette::textDim, &Palette::background, forText },
        { "secondary text on the navigation bar and menus", &Palette::textDim, &Palette::surface, forControls },
        { "secondary text in fields", &Palette::textDim, &Palette::field, forControls },
        { "secondary text on a hovered row", &Palette::textDim, &Palette::hover, forControls },
        { "secondary text on a selected row", &Palette::textDim, &Palette::pressed, forControls },
        { "accent on the page", &Palette::accent, &Palette::background, forControls },
        { "accent on the navigation bar and menus", &Palette::accent, &Palette::surface, forControls },
        { "played part of the seek bar", &Palette::progress, &Palette::background, forControls },
        { "error text", &Palette::danger, &Palette::background, forControls },
    };

    // Fifteen cases run on each of the two palettes, thirty checks in all.
    for (const auto& [name, palette] : themes())
        for (const auto& c : cases)
            EXPECT_GE (test::contrast (palette.*c.foreground, palette.*c.background), c.minimum)
                << name << ": " << c.what << ", " << test::hex (palette.*c.foreground) << " on "
                << test::hex (palette.*c.background);
}

TEST (Palette, SecondaryTextIsWeakerThanText)
{
    // On each of the five surfaces, the dim text's ratio must be strictly below the text's.
    for (const auto& [name, palette] : themes())
        for (const auto surface : { &Palette::background, &Palette::surface, &Palette::field, &Palette::hover, &Palette::pressed })
            EXPECT_LT (test::contrast (palette.textDim, palette.*surface), test::contrast (palette.text, palette.*surface))
                << name << " on " << test::hex (palette.*surface);
}

TEST (Palette, RowStatesAndDividersAreSubtleButSeen)
{
    for (const auto& [name, palette] : themes())
    {
        // SCOPED_TRACE adds the theme's name to every failure in this iteration.
        SCOPED_TRACE (name);
        const auto page = palette.background;

        // Hover shows, a press shows more.
        EXPECT_GT (test::contrast (palette.hover, page), 1.05);
        EXPECT_GE (test::contrast (palette.pressed, page), test::contrast (palette.hover, page));

        // A divider shows through as a faint line, far weaker than any text.
        EXPECT_LT (palette.divider.getAlpha(), 255);
        // The 1.05 floor is the same one hover must pass.
        EXPECT_GT (test::contrast (palette.divider, page), 1.05);
        EXPECT_LT (test::contrast (palette.divider, page), test::contrast (palette.textDim, page));
    }
}

TEST (Palette, TheDarkThemeIsDarkAndTheLightOneLight)
{
    const auto dark = Palette::dark();
    const auto light = Palette::light();

    // Text is lighter than the page in the dark theme and darker in the light one.
    EXPECT_GT (dark.text.getPerceivedBrightness(), dark.background.getPerceivedBrightness());
    EXPECT_LT (light.text.getPerceivedBrightness(), light.background.getPerceivedBrightness());
    // Background, surface and field must each be darker in the dark palette than in the light one.
    for (const auto role : { &Palette::background, &Palette::surface, &Palette::field })
        EXPECT_LT ((dark.*role).getPerceivedBrightness(), (light.*role).getPerceivedBrightness());

    // Every role but the divider is opaque, so what it is drawn on never shows through.
    for (const auto& [name, palette] : themes())
        for (const auto role : { &Palette::background, &Palette::surface, &Palette::field, &Palette::hover, &Palette::pressed,
                                 &Palette::text, &Palette::textDim, &Palette::accent, &Palette::onAccent, &Palette::track,
                                 &Palette::progress, &Palette::danger })
            EXPECT_TRUE ((palette.*role).isOpaque()) << name;
}
} // namespace
} // namespace zelvo

/*
 * Tests the icon font and the two button kinds, IconButton and PillButton, using the theme
 * fixture. Most tests render into an image and then read chosen pixels or the bounds of the drawn
 * ink, so placement and colour are checked against the palette. The table-driven tests build one
 * button per case, set its state, paint it with explicit hover and pressed flags, and compare a
 * few pixels with the expected colours.
 */
#include "Rendering.h"
#include "ThemedTest.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"

#include <cmath>

namespace zelvo
{
namespace
{
using Buttons = test::ThemedTest;

TEST_F (Buttons, EveryIconOfTheTableIsAGlyphOfTheIconFont)
{
    // Every icon constant that the icon font is expected to draw.
    const int codePoints[] = {
        Icons::home, Icons::search, Icons::musicNote, Icons::queueMusic, Icons::people, Icons::person,
        Icons::album, Icons::playlistPlay, Icons::lyrics, Icons::equalizer, Icons::fileDownload,
        Icons::settings, Icons::playArrow, Icons::pause, Icons::skipPrevious, Icons::skipNext,
        Icons::shuffle, Icons::repeat, Icons::favoriteBorder, Icons::favorite, Icons::history,
        Icons::pictureInPictureAlt, Icons::openInFull, Icons::volumeUp, Icons::volumeDown,
        Icons::volumeOff, Icons::speed, Icons::lock, Icons::arrowBack, Icons::moreHoriz,
        Icons::arrowUpward, Icons::arrowDownward, Icons::unfoldMore, Icons::graphicEq, Icons::add,
        Icons::fileUpload, Icons::playlistAdd, Icons::deleteBin, Icons::close, Icons::image,
        Icons::check, Icons::edit, Icons::folder, Icons::refresh, Icons::restartAlt, Icons::openInNew,
        Icons::eject, Icons::stop,
    };

    const auto font = theme().iconFont (24.0f);
    std::set<juce::String> shapes;

    for (const auto codePoint : codePoints)
    {
        juce::Path outline;
        juce::GlyphArrangement glyphs;
        // Each code point is laid out at the origin as a one-character string and must give
        // exactly one glyph.
        glyphs.addLineOfText (font, juce::String::charToString ((juce::juce_wchar) codePoint), 0.0f, 0.0f);
        ASSERT_EQ (glyphs.getNumGlyphs(), 1);
        glyphs.createPath (outline);

        // An empty outline would mean the font has no shape for this code point; on failure the
        // code point is printed in hex.
        EXPECT_FALSE (outline.isEmpty()) << std::hex << codePoint;
        // The outline's text form serves as the key, so equal shapes fall into one entry.
        shapes.insert (outline.toString());
    }

    // Distinct code points are distinct shapes, not one fallback glyph.
    EXPECT_EQ (shapes.size(), std::size (codePoints));
}

TEST_F (Buttons, DrawIconCentresTheGlyphOnTheBoxInTheColour)
{
    // "stop" is a plain square, so its ink shows the glyph's placement.
    const juce::Rectangle<float> boxes[] = { { 10, 10, 40, 40 }, { 0, 0, 64, 32 }, { 5, 20, 18, 60 } };

    for (const auto& box : boxes)
    {
        const auto colour = juce::Colour (0xff2060c0);
        const auto image = test::render (80, 80, [&] (juce::Graphics& g) { drawIcon (g, Icons::stop, box, colour); });
        const auto ink = test::inkBounds (image);
        // For the 18 × 60 box this is 18, so the square's ink should be about 9 px wide.
        const auto d = juce::jmin (box.getWidth(), box.getHeight());

        ASSERT_FALSE (ink.isEmpty());
        EXPECT_NEAR (ink.toFloat().getCentreX(), box.getCentreX(), 1.5);
        EXPECT_NEAR (ink.toFloat().getCentreY(), box.getCentreY(), 1.5);
        // The square fills half of a d-high glyph cell.
        EXPECT_NEAR ((float) ink.getWidth(), d * 0.5f, 2.0f);
        // The pixel at the ink's centre must have the requested colour.
        EXPECT_TRUE (test::near (image.getPixelAt (ink.getCentreX(), ink.getCentreY()), colour));
    }
}

TEST_F (Buttons, IconButtonStartsPlainWithItsNameAsTooltip)
{
    IconButton button (Icons::shuffle, "Shuffle");

    EXPECT_EQ (button.getName(), "Shuffle");
    EXPECT_EQ (button.getTooltip(), "Shuffle");
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_FLOAT_EQ (button.getIconScale(), 0.6f);
    EXPECT_FALSE (button.isFilled());
    EXPECT_FALSE (button.isActive());

    button.setIcon (Icons::pause);
    EXPECT_EQ (button.getIcon(), Icons::pause);
}

// One row of the colour table: the state to set, the hover and pressed flags to paint with, and
// the two colours expected.
struct IconButtonCase
{
    const char* what;
    bool filled, enabled, active, toggled, hovered, pressed;
    juce::Colour disc;  // at the disc's edge, outside the glyph
    juce::Colour glyph; // in the middle of the glyph
};

TEST_F (Buttons, IconButtonColoursFollowItsState)
{
    const auto& p = palette();
    const auto none = juce::Colours::transparentBlack;
    // The text colour at a given alpha, used for the glyphs of plain buttons and for their hover
    // and press shading.
    const auto onText = [&] (float alpha) { return p.text.withAlpha (alpha); };

    // Filled buttons keep the glyph in onAccent and change only the disc; plain buttons have no
    // disc unless hovered or pressed. The last case is also active, so it shows that disabled wins
    // over active.
    const IconButtonCase cases[] = {
        { "filled", true, true, false, false, false, false, p.accent, p.onAccent },
        { "filled, pressed", true, true, false, false, false, true, p.accent.withMultipliedBrightness (0.85f), p.onAccent },
        { "filled, hovered", true, true, false, false, true, false, p.accent.withMultipliedBrightness (1.1f), p.onAccent },
        { "filled, disabled", true, false, false, false, false, false, p.textDim, p.onAccent },
        { "plain", false, true, false, false, false, false, none, onText (0.8f) },
        { "plain, hovered", false, true, false, false, true, false, onText (0.08f), p.text },
        { "plain, pressed", false, true, false, false, false, true, onText (0.14f), p.text },
        { "plain, active", false, true, true, false, false, false, none, p.accent },
        { "plain, toggled on", false, true, false, true, false, false, none, p.accent },
        { "plain, disabled", false, false, true, false, false, false, none, p.textDim.withAlpha (0.5f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        IconButton button (Icons::stop, "Stop");
        button.setFilled (c.filled);
        button.setActive (c.active);
        button.setEnabled (c.enabled);
        // Set without notifying listeners, only to change how the button draws.
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setBounds (0, 0, 60, 40);

        // paintButton is called directly, so hover and press come from the case and not from the
        // mouse.
        const auto image = test::render (60, 40, [&] (juce::Graphics& g) { button.paintButton (g, c.hovered, c.pressed); });

        // The disc is the 40 × 40 square centred in the button.
        EXPECT_TRUE (test::near (image.getPixelAt (30, 3), c.disc)) << test::hex (image.getPixelAt (30, 3));
        // (8, 20) lies left of the disc, which spans x 10 to 50, so nothing is drawn there.
        EXPECT_EQ (image.getPixelAt (8, 20).getAlpha(), 0);
        EXPECT_TRUE (test::near (image.getPixelAt (30, 20), c.glyph)) << test::hex (image.getPixelAt (30, 20));
    }
}

TEST_F (Buttons, PillIdealWidthLeavesRoomForTextAndIcon)
{
    const auto medium = theme().font (13.0f, FontWeight::Medium);
    const auto regular = theme().font (13.0f, FontWeight::Regular);
    const juce::String text ("Shuffle and Play");
    // The label's width in Medium weight, rounded up to whole pixels.
    const auto textWidth = (int) std::ceil (medium.getStringWidthFloat (text));
    // Measured in Medium, not in the default weight.
    ASSERT_GT (textWidth, (int) std::ceil (regular.getStringWidthFloat (text)));

    struct Case
    {
        juce::String text;
        std::optional<int> icon;
        int width;
    };
    // Text alone adds 38 px and text with an icon adds 64 px, so the icon takes 26 px more; with
    // no text the pill is 36 px wide, icon or not.
    const Case cases[] = {
        { text, std::nullopt, textWidth + 38 },
        { text, Icons::shuffle, textWidth + 64 },
        { {}, Icons::add, 36 },
        { {}, std::nullopt, 36 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PillButton (c.text, c.icon).idealWidth(), c.width) << c.text << (c.icon ? " with icon" : "");

    PillButton pill (text);
    EXPECT_EQ (pill.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // A pill has no tooltip by default, unlike an IconButton.
    EXPECT_TRUE (pill.getTooltip().isEmpty());
    EXPECT_FALSE (pill.isPrimary());
}

TEST_F (Buttons, PillWithOnlyAnIconShowsItCentred)
{
    PillButton pill ({}, Icons::stop);
    // With no text the ideal width is 36, so the pill is a 36 × 36 square.
    pill.setBounds (0, 0, pill.idealWidth(), 36);

    // Only the glyph: leave the body out by looking at the text colour alone.
    const auto image = test::render (pill);
    juce::Image glyph (juce::Image::ARGB, 36, 36, true);
    // Only pixels within 40 of the text colour are copied into a blank mask, so the body is not
    // counted as ink.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x)
            if (test::near (image.getPixelAt (x, y), palette().text, 40))
                glyph.setPixelAt (x, y, juce::Colours::black);

    const auto ink = test::inkBounds (glyph);
    ASSERT_FALSE (ink.isEmpty());
    // The glyph's ink must centre on 18, 18, the middle of the square.
    EXPECT_NEAR (ink.toFloat().getCentreX(), 18.0f, 1.0f);
    EXPECT_NEAR (ink.toFloat().getCentreY(), 18.0f, 1.0f);
}

TEST_F (Buttons, PillBodiesFollowPrimaryAndState)
{
    const auto& p = palette();
    struct Case
    {
        const char* what;
        bool primary, hovered, pressed;
        juce::Colour body;
    };
    // For primary pills, hover brightens the accent by 1.08 and press darkens it by 0.85; plain
    // pills switch to the palette's hover and pressed colours.
    const Case cases[] = {
        { "plain", false, false, false, p.background },
        { "plain, hovered", false, true, false, p.hover },
        { "plain, pressed", false, false, true, p.pressed },
        { "primary", true, false, false, p.accent },
        { "primary, hovered", true, true, false, p.accent.withMultipliedBrightness (1.08f) },
        { "primary, pressed", true, false, true, p.accent.withMultipliedBrightness (0.85f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PillButton pill ("Play", Icons::playArrow);
        pill.setPrimary (c.primary);
        pill.setBounds (0, 0, pill.idealWidth(), 36);

        const auto image = test::render (pill.getWidth(), 36, [&] (juce::Graphics& g) { pill.paintButton (g, c.hovered, c.pressed); });
        // Right of the text, inside the body.
        EXPECT_TRUE (test::near (image.getPixelAt (pill.getWidth() - 10, 18), c.body))
            << test::hex (image.getPixelAt (pill.getWidth() - 10, 18));
        // The corner pixel stays transparent, so the body does not fill the corner of its bounds.
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    }
}
} // namespace
} // namespace zelvo

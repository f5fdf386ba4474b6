/*
 * Draws a rounded button, filled with the accent when primary or outlined otherwise, with an
 * optional icon before its text. idealWidth measures with the same font as painting and uses
 * hard-coded margins that match the 16 px side padding and the 18 px icon plus 8 px gap.
 */
#include "ui/PillButton.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

#include <cmath>

namespace zelvo
{
namespace
{
constexpr float textHeight = 13.0f;
constexpr int sidePadding = 16;
constexpr float iconSide = 18.0f;
constexpr float iconGap = 8.0f;

juce::Font pillFont()
{
    return Theme::get().font (textHeight, FontWeight::Medium);
}
} // namespace

PillButton::PillButton (const juce::String& buttonText, std::optional<int> iconCodePoint)
    : juce::Button (buttonText), icon (iconCodePoint)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PillButton::setIcon (std::optional<int> iconCodePoint)
{
    if (icon == iconCodePoint)
        return;
    icon = iconCodePoint;
    repaint();
}

void PillButton::setPrimary (bool shouldBePrimary)
{
    if (primary == shouldBePrimary)
        return;
    primary = shouldBePrimary;
    repaint();
}

// Worked: a label 50 px wide needs 88 without an icon (50 + 32 padding + 6) and 114 with one
// (adding 18 + 8 for the icon and gap). An empty label gives 36 even when an icon is set.
int PillButton::idealWidth() const
{
    const auto label = getButtonText();
    if (label.isEmpty())
        return 36;

    const auto textWidth = (int) std::ceil (pillFont().getStringWidthFloat (label));
    return textWidth + (icon.has_value() ? 64 : 38);
}

void PillButton::paintButton (juce::Graphics& g, bool hovered, bool pressed)
{
    const auto& palette = Theme::get().palette();
    // Insetting by half a pixel keeps the 1 px outline inside the bounds. A radius of half the
    // height makes the ends fully round.
    const auto body = getLocalBounds().toFloat().reduced (0.5f);
    const auto radius = body.getHeight() * 0.5f;

    juce::Colour content;

    if (primary)
    {
        // Pressed darkens the accent and hovered brightens it; a disabled primary is filled with
        // the dim text colour instead.
        const auto brightness = pressed ? 0.85f : hovered ? 1.08f : 1.0f;
        g.setColour (isEnabled() ? palette.accent.withMultipliedBrightness (brightness) : palette.textDim);
        g.fillRoundedRectangle (body, radius);
        content = palette.onAccent;
    }
    else
    {
        g.setColour (pressed ? palette.pressed : hovered ? palette.hover : palette.background);
        g.fillRoundedRectangle (body, radius);
        g.setColour (palette.divider.withMultipliedAlpha (2.5f));
        g.drawRoundedRectangle (body, radius, 1.0f);
        content = isEnabled() ? palette.text : palette.textDim;
    }

    auto area = getLocalBounds().toFloat().reduced ((float) sidePadding, 0.0f);
    const auto label = getButtonText();

    if (icon.has_value())
    {
        // An icon-only pill centres the glyph in the padded area and draws no text.
        if (label.isEmpty())
        {
            drawIcon (g, *icon, juce::Rectangle<float> (iconSide, iconSide).withCentre (area.getCentre()), content);
            return;
        }

        const auto side = juce::jmin (iconSide, area.getWidth());
        const auto iconBox = juce::Rectangle<float> (area.getX(), area.getCentreY() - iconSide * 0.5f, side, iconSide);
        drawIcon (g, *icon, iconBox, content);
        // The text starts after the icon and its gap, and never more than the remaining width is
        // removed.
        area.removeFromLeft (juce::jmin (area.getWidth(), side + iconGap));
    }

    if (label.isEmpty() || area.getWidth() <= 0.0f)
        return;

    g.setColour (content);
    g.setFont (pillFont());
    g.drawText (label, area, juce::Justification::centredLeft, true);
}
} // namespace zelvo

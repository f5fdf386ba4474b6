/*
 * Paints a round icon button in one of two styles chosen by the filled flag: a glyph on an accent
 * disc, or a bare glyph with a faint disc under hover or press. Each setter repaints only when its
 * value really changes, and paintButton reads all four fields at paint time.
 */
#include "ui/IconButton.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

namespace zelvo
{
IconButton::IconButton (int codePoint, const juce::String& name)
    : juce::Button (name), icon (codePoint)
{
    setTooltip (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void IconButton::setIcon (int codePoint)
{
    if (icon == codePoint)
        return;
    icon = codePoint;
    repaint();
}

void IconButton::setIconScale (float scale)
{
    if (iconScale == scale)
        return;
    iconScale = scale;
    repaint();
}

void IconButton::setFilled (bool shouldBeFilled)
{
    if (filled == shouldBeFilled)
        return;
    filled = shouldBeFilled;
    repaint();
}

void IconButton::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;
    active = shouldBeActive;
    repaint();
}

void IconButton::paintButton (juce::Graphics& g, bool hovered, bool pressed)
{
    const auto& palette = Theme::get().palette();
    const auto bounds = getLocalBounds().toFloat();
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    // The disc is the largest square centred in the bounds, so a 40×24 button gets a 24×24 disc
    // with the glyph centred on it.
    const auto disc = juce::Rectangle<float> (side, side).withCentre (bounds.getCentre());

    juce::Colour glyph;

    if (filled)
    {
        // Pressed darkens the accent to 85% and hover lifts it to 110%; a disabled filled button
        // uses the dim text colour instead.
        const auto brightness = pressed ? 0.85f : hovered ? 1.1f : 1.0f;
        g.setColour (isEnabled() ? palette.accent.withMultipliedBrightness (brightness) : palette.textDim);
        g.fillEllipse (disc);
        glyph = palette.onAccent;
    }
    else
    {
        if (hovered || pressed)
        {
            g.setColour (palette.text.withAlpha (pressed ? 0.14f : 0.08f));
            g.fillEllipse (disc);
        }

        // The toggle state turns the glyph accent just as setActive does.
        if (! isEnabled())
            glyph = palette.textDim.withAlpha (0.5f);
        else if (active || getToggleState())
            glyph = palette.accent;
        else
            glyph = palette.text.withAlpha (hovered || pressed ? 1.0f : 0.8f);
    }

    // At the default scale of 0.6, a 24-pixel disc gets a 14.4-pixel glyph box.
    const auto glyphSide = side * iconScale;
    drawIcon (g, icon, juce::Rectangle<float> (glyphSide, glyphSide).withCentre (disc.getCentre()), glyph);
}
} // namespace zelvo

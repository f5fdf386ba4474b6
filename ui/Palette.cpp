/*
 * Builds the dark and light palettes from HSL triples converted to opaque 8-bit colours. The
 * accent, white and black are fixed constants shared by both.
 */
#include "ui/Palette.h"

#include <cmath>

namespace zelvo
{
namespace
{
const juce::Colour accentColour (0xffe4007c);
const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);

// One RGB channel of the standard HSL conversion. t is first wrapped into [0,1), so hue offsets of
// plus or minus a third, or hues past 360, stay in range.
float hueChannel (float p, float q, float t)
{
    t -= std::floor (t);

    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

juce::uint8 toByte (float value)
{
    return (juce::uint8) juce::jlimit (0L, 255L, std::lround (value * 255.0f));
}
} // namespace

juce::Colour Palette::fromHsl (float hueDegrees, float saturationPercent, float lightnessPercent)
{
    const auto h = hueDegrees / 360.0f;
    // Saturation and lightness are clamped to 0..1; hue is not, since hueChannel wraps it.
    const auto s = juce::jlimit (0.0f, 1.0f, saturationPercent / 100.0f);
    const auto l = juce::jlimit (0.0f, 1.0f, lightnessPercent / 100.0f);

    // Worked: hue 0, saturation 100, lightness 50 gives q = 1 and p = 0. Red reads t = 1/3 and
    // gives 255, green reads t = 0 and gives 0, and blue's t wraps to 2/3 and gives 0, so the
    // result is pure red.
    const auto q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const auto p = 2.0f * l - q;

    return juce::Colour (toByte (hueChannel (p, q, h + 1.0f / 3.0f)),
                         toByte (hueChannel (p, q, h)),
                         toByte (hueChannel (p, q, h - 1.0f / 3.0f)));
}

Palette Palette::dark()
{
    Palette p;
    p.background = fromHsl (226, 57, 7);
    p.surface = fromHsl (227, 35, 20);
    p.field = fromHsl (227, 40, 11);
    p.hover = fromHsl (227, 36, 15);
    p.pressed = fromHsl (227, 35, 20);
    p.text = white;
    p.textDim = fromHsl (0, 0, 55);
    p.accent = accentColour;
    p.onAccent = white;
    p.track = fromHsl (0, 0, 25);
    p.progress = accentColour;
    p.divider = white.withAlpha (0.08f);
    p.danger = fromHsl (348, 83, 47);
    return p;
}

Palette Palette::light()
{
    Palette p;
    p.background = white;
    p.surface = fromHsl (212, 48, 94);
    p.field = fromHsl (212, 48, 97);
    p.hover = fromHsl (212, 48, 94);
    p.pressed = fromHsl (213, 80, 88);
    p.text = black;
    p.textDim = fromHsl (0, 0, 45);
    p.accent = accentColour;
    p.onAccent = white;
    p.track = fromHsl (0, 0, 80);
    p.progress = accentColour;
    p.divider = black.withAlpha (0.08f);
    p.danger = fromHsl (348, 83, 47);
    return p;
}
} // namespace zelvo

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelvo
{
/** The named colours every component paints with. One palette per theme. */
struct Palette
{
    juce::Colour background; // window and page background, plain pill buttons
    juce::Colour surface;    // navigation bar, popup menus, tooltips, dialogs, title bar
    juce::Colour field;      // text editors, combo boxes, text buttons
    juce::Colour hover;      // hovered controls and rows
    juce::Colour pressed;    // pressed controls, selected rows
    juce::Colour text;       // primary text
    juce::Colour textDim;    // secondary text, inactive icons, disabled controls
    juce::Colour accent;     // filled buttons, slider fill, focus, toggles
    juce::Colour onAccent;   // text and glyphs on accent
    juce::Colour track;      // slider and progress tracks, switch off state
    juce::Colour progress;   // the played part of the seek bar
    juce::Colour divider;    // outlines, separators
    juce::Colour danger;     // error texts

    static Palette dark();
    static Palette light();

    /** Opaque colour from hue in degrees, saturation and lightness in percent,
        each channel rounded to the nearest of 0..255. */
    static juce::Colour fromHsl (float hueDegrees, float saturationPercent, float lightnessPercent);
};
} // namespace zelvo

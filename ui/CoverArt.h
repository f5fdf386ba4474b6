#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo
{
/** Paints a cover in a rounded box: the image filling it (cropped, centred),
    or, without one, the box in the pressed colour with the glyph inset by
    `glyphInset` on every side. Returns whether an image was drawn. */
bool paintCover (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> box, float cornerRadius, int glyph, float glyphInset);
} // namespace zelvo

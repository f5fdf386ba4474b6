#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace zelvo::test
{
/** The component painted (with its children) onto a transparent image of its size. */
juce::Image render (juce::Component& component);

/** An image of the given size, transparent, painted by the function. */
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint);

/** Whether two colours match within a few steps per channel (alpha included). */
bool near (juce::Colour actual, juce::Colour expected, int tolerance = 3);

/** The contrast ratio of `foreground` drawn over the opaque `background`, as
    the web's accessibility guidelines define it: from 1 (no difference) to
    21 (black on white). Those guidelines ask 4.5 of text, 3 of large text
    and of the parts of controls. A translucent foreground counts as what it
    shows over the background. */
double contrast (juce::Colour foreground, juce::Colour background);

/** "AARRGGBB" for failure messages. */
std::string hex (juce::Colour colour);

/** The bounds of all pixels whose alpha is above the threshold. */
juce::Rectangle<int> inkBounds (const juce::Image& image, float alphaThreshold = 0.5f);
} // namespace zelvo::test

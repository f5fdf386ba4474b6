#include "ui/Icons.h"

#include "ui/Theme.h"

namespace zelvo
{
void drawIcon (juce::Graphics& g, int codePoint, juce::Rectangle<float> box, juce::Colour colour)
{
    const auto d = juce::jmin (box.getWidth(), box.getHeight());
    if (d <= 0.0f)
        return;

    // The glyph's advance is wider than its height; a 1.5 × 1.2 frame keeps
    // it from being squeezed or clipped while staying centred on the box.
    const auto frame = juce::Rectangle<float> (d * 1.5f, d * 1.2f).withCentre (box.getCentre());

    g.setColour (colour);
    g.setFont (Theme::get().iconFont (d));
    g.drawText (juce::String::charToString ((juce::juce_wchar) codePoint), frame,
                juce::Justification::centred, false);
}
} // namespace zelvo

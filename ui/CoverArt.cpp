/*
 * Paints a cover into a rounded box, either the image cropped to fill it or a pressed-colour
 * placeholder with a glyph, and tells the caller which.
 */
#include "ui/CoverArt.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

namespace zelvo
{
bool paintCover (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> box, float cornerRadius, int glyph, float glyphInset)
{
    const auto& palette = Theme::get().palette();
    juce::Path rounded;
    rounded.addRoundedRectangle (box.toFloat(), cornerRadius);
    if (image.isValid())
    {
        // The saved state restores the clip when it leaves scope, so later painting is not cut to
        // the rounded shape.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (rounded);
        g.drawImage (image, box.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
        return true;
    }

    g.setColour (palette.pressed);
    g.fillPath (rounded);
    drawIcon (g, glyph, box.toFloat().reduced (glyphInset), palette.textDim);
    return false;
}
} // namespace zelvo

/*
 * Draws a song's cover into an area: a valid image is clipped to a rounded rectangle and scaled to
 * fill it, and anything else becomes a rounded placeholder holding a note icon.
 */
#include "ui/SongCover.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

namespace zelvo
{
void drawSongCover (juce::Graphics& g, const juce::Image& cover, juce::Rectangle<float> area)
{
    if (area.isEmpty())
        return;

    if (cover.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (area, 8.0f);
        g.reduceClipRegion (clip);
        // Opaque, whatever colour was set before.
        g.setOpacity (1.0f);
        // Centred with fillDestination keeps the image's proportions and crops the overflow, which
        // the rounded clip then trims.
        g.drawImage (cover, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
        return;
    }

    const auto& palette = Theme::get().palette();
    g.setColour (palette.pressed);
    g.fillRoundedRectangle (area, 8.0f);
    // Reducing by 30 % of the width and height on each side leaves the icon the middle 40 %, so a
    // 100-pixel square gets a 40-pixel box.
    drawIcon (g, Icons::musicNote, area.reduced (area.getWidth() * 0.3f, area.getHeight() * 0.3f), palette.textDim);
}
} // namespace zelvo

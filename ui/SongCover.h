#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo
{
/** A song's cover as the player bar and the mini player show it: the image
    in a rectangle rounded by 8 pixels, or, without one, a rounded square in
    the pressed colour with a note in its central 40 %. Needs the Theme. */
void drawSongCover (juce::Graphics& g, const juce::Image& cover, juce::Rectangle<float> area);
} // namespace zelvo

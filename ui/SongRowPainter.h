#pragma once

#include "library/Song.h"

#include <juce_graphics/juce_graphics.h>

namespace zelvo
{
/** How one row of a song list looks: its card, the marker where a dragged
    row would land, the cover with its play or playing badge, the texts,
    numbers, favourite heart and length, in the columns of SongTableLayout. */
class SongRowPainter
{
public:
    struct State
    {
        bool selected = false;
        bool hovered = false;
        bool current = false;   // the player's song
        bool playing = false;   // the player's song, and it plays
        bool dropAbove = false; // a dragged row would land above this one
        bool dropBelow = false; // ... or below it
    };

    /** Paints the row into (0, 0, width, height); `cover` may be invalid. */
    static void paint (juce::Graphics& g, const Song& song, const juce::Image& cover, const State& state, int width, int height);
};
} // namespace zelvo

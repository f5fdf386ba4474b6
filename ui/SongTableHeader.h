#pragma once

#include "ui/SongTableLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace zelvo
{
/** The sortable header over a song list: one entry per sortable column of
    SongTableLayout, lined up with the rows below it, the current order in
    the accent colour with its arrow. */
class SongTableHeader
{
public:
    /** Paints the header `height` tall, its columns moved right by `x`;
        `hovered` is an index into SongTableLayout::headerEntries() or -1. */
    static void paint (juce::Graphics& g, const SongTableLayout& layout, int x, int height, int currentSort, int hovered);

    /** The index of the entry under the header's `position`, or -1. */
    static int entryAt (const SongTableLayout& layout, int x, juce::Point<int> position);
};
} // namespace zelvo

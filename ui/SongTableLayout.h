#pragma once

#include "library/SongSort.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zelvo
{
/** Where each column of a song table sits, for the header and every row
    alike, so that they always line up. Columns a narrow table leaves out
    have empty bounds. */
struct SongTableLayout
{
    enum Column
    {
        cover,
        title,
        artist,
        album,
        bpm,
        key,
        year,
        bitrate,
        favourite,
        length,
        columnCount
    };

    /** One entry of the sortable header. */
    struct HeaderEntry
    {
        Column column;
        const char* label;
        SongSort first;  // the order of a first click
        SongSort second; // the order of a click when `first` is current
    };

    /** Below this width (after the cover) a table shows no Album, Year or Bitrate. */
    static constexpr int wideFrom = 640;

    static SongTableLayout forBounds (juce::Rectangle<int> bounds);
    static const std::array<HeaderEntry, 8>& headerEntries();

    /** The order a click on the entry asks for, given the current one. */
    static SongSort sortAfterClick (const HeaderEntry& entry, int currentSort);

    juce::Rectangle<int> operator[] (Column c) const { return columns[(size_t) c]; }

    bool wide = false;
    std::array<juce::Rectangle<int>, columnCount> columns;
};
} // namespace zelvo

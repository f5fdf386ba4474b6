/*
 * Cuts a row's bounds into column rectangles: the fixed-width columns come off both edges first,
 * and the text columns share what is left. The header and each row use the same result, so they
 * line up.
 */
#include "ui/SongTableLayout.h"

namespace zelvo
{
SongTableLayout SongTableLayout::forBounds (juce::Rectangle<int> bounds)
{
    SongTableLayout layout;
    auto& c = layout.columns;
    // Wideness is judged on the width minus 80: a 700 px row gives 620, below 640, so it is
    // narrow.
    layout.wide = bounds.getWidth() - 80 >= wideFrom;

    // A 12 px margin on each side, then the 44 px cover and a 12 px gap.
    auto area = bounds.reduced (12, 0);
    c[cover] = area.removeFromLeft (44);
    area.removeFromLeft (12);
    c[length] = area.removeFromRight (56);
    c[favourite] = area.removeFromRight (36);

    auto rest = area;
    if (layout.wide)
    {
        c[bitrate] = rest.removeFromRight (72);
        c[year] = rest.removeFromRight (56);
    }
    c[key] = rest.removeFromRight (48);
    c[bpm] = rest.removeFromRight (48);
    rest.removeFromRight (8);
    // Keeps the width from going negative when the fixed columns use up the row.
    rest.setWidth (juce::jmax (0, rest.getWidth()));

    // Title takes 42% when wide and 55% when narrow. From a 400 px rest: title 168, an 8 px gap,
    // artist 134 of the remaining 224, another gap, album 82.
    c[title] = rest.removeFromLeft (juce::roundToInt (rest.getWidth() * (layout.wide ? 0.42 : 0.55)));
    rest.removeFromLeft (8);
    if (layout.wide)
    {
        c[artist] = rest.removeFromLeft (rest.getWidth() * 3 / 5);
        rest.removeFromLeft (8);
        c[album] = rest;
    }
    else
    {
        c[artist] = rest;
    }

    // Narrow positions keep their place but no width.
    for (const auto column : { album, year, bitrate })
        if (! layout.wide)
            c[(size_t) column] = {};
    return layout;
}

const std::array<SongTableLayout::HeaderEntry, 8>& SongTableLayout::headerEntries()
{
    static const std::array<HeaderEntry, 8> entries { {
        { title, "Title", SongSort::titleAscending, SongSort::titleDescending },
        { artist, "Artist", SongSort::artistAscending, SongSort::artistDescending },
        { album, "Album", SongSort::albumAscending, SongSort::albumDescending },
        { bpm, "BPM", SongSort::bpmAscending, SongSort::bpmDescending },
        { key, "Key", SongSort::keyAscending, SongSort::keyDescending },
        { year, "Year", SongSort::yearAscending, SongSort::yearDescending },
        { bitrate, "Bitrate", SongSort::bitrateAscending, SongSort::bitrateDescending },
        { length, "Length", SongSort::durationAscending, SongSort::durationDescending },
    } };
    return entries;
}

SongSort SongTableLayout::sortAfterClick (const HeaderEntry& entry, int currentSort)
{
    // A click on the entry whose `first` order is current gives `second`; any other current order,
    // `second` included, gives `first`, so repeated clicks toggle.
    return currentSort == (int) entry.first ? entry.second : entry.first;
}
} // namespace zelvo

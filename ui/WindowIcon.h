#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zelvo
{
/** The program's icon at the sizes task bars, title bars and window
    switchers ask for, as the _NET_WM_ICON property holds them: per size its
    width, height and ARGB pixels, row by row. */
const std::vector<unsigned long>& windowIconData();

/** The sizes in windowIconData(), smallest first. */
const std::vector<int>& windowIconSizes();

/** Gives the component's top-level window the program's icon; nothing while
    it has no window. */
void applyWindowIcon (juce::Component& component);
} // namespace zelvo

#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
class Player;

/** The library's figures as the settings page words them: how much of it is
    analysed, and the About block's lines (what ZELVO is built with, the
    library's size and where its data lives). */
struct LibraryFigures
{
    juce::String analysisLine;
    juce::String aboutText;

    /** Counts the library now; walks every song, so not on each tick. */
    static LibraryFigures of (Player& player);
};
} // namespace zelvo

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelvo::test
{
/** The words tesseract reads in part of a screenshot, read twice: once from
    grey and once from a single colour channel, each turned into dark text on
    light ground and doubled in size, since OCR reads that best in either
    theme. Empty when tesseract is missing or fails. */
juce::String readScreenText (const juce::File& screenshot, juce::Rectangle<int> area, bool darkTheme);
} // namespace zelvo::test

#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Splits what the user typed into search words: whitespace separates words,
    a run between double quotes stays one word (without the quotes), and
    empty words are dropped. */
juce::StringArray splitSearchWords (const juce::String& query);
} // namespace zelvo

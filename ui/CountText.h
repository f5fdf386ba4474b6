#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** "1 song", "2 songs": the number and the noun, with an "s" unless it is one. */
juce::String countText (int count, const juce::String& noun);

/** Parts of a subtitle joined by two spaces, a middle dot and two spaces. */
juce::String joinSubtitle (const juce::StringArray& parts);
} // namespace zelvo

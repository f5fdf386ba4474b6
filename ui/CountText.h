#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** A count as the pages write it: the number, a space and the noun, with an
    "s" unless the number is 1 ("1 song", "0 songs", "12 artists"). */
juce::String countText (int count, const juce::String& noun);

/** What joins the parts of a subtitle: two spaces, a middle dot, two spaces. */
juce::String subtitleSeparator();
} // namespace zelvo

/*
 * Formats label text: a count with its noun, plural for every count but one, and subtitle parts
 * joined by one separator.
 */
#include "ui/CountText.h"

namespace zelvo
{
juce::String countText (int count, const juce::String& noun)
{
    return juce::String (count) + " " + noun + (count == 1 ? "" : "s");
}

juce::String joinSubtitle (const juce::StringArray& parts)
{
    return parts.joinIntoString (juce::String::fromUTF8 ("  \xc2\xb7  "));
}
} // namespace zelvo

/*
 * Builds the one-line label of a release: title and artist, with year, country and disc position
 * in parentheses when known.
 */
#include "cd/MusicBrainzRelease.h"

namespace zelvo
{
juce::String MusicBrainzRelease::displayLabel() const
{
    juce::StringArray details;
    // Only the first four characters, so "1998-05-12" shows as "1998".
    if (date.isNotEmpty())
        details.add (date.substring (0, 4));
    if (country.isNotEmpty())
        details.add (country);
    if (discCount > 1)
        details.add ("disc " + juce::String (discPosition) + " of " + juce::String (discCount));
    auto label = title + " - " + artist;
    if (! details.isEmpty())
        label += " (" + details.joinIntoString (", ") + ")";
    return label;
}
} // namespace zelvo

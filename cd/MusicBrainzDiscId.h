#pragma once

#include "cd/DiscToc.h"
#include <juce_core/juce_core.h>
#include <vector>

namespace zelvo
{
/** A disc's table as MusicBrainz counts it: sector addresses with the
    two-second lead-in (150 sectors) added, and a data session after the
    audio left out. */
struct MusicBrainzDiscTable
{
    int first = 0;
    int last = 0;
    int leadOut = 0;
    std::vector<int> offsets;

    static MusicBrainzDiscTable of (const DiscToc& toc);
    /** "first+last+leadOut+offset1+..." as the table-of-contents lookup takes it. */
    juce::String tocQuery() const;
};

/** The text that is hashed: first and last as two hexadecimal digits, the
    lead-out and 99 offsets as eight, upper case with leading zeros. */
juce::String musicBrainzDiscIdText (const DiscToc& toc);

/** The disc's MusicBrainz disc id (28 characters), empty without audio tracks. */
juce::String musicBrainzDiscId (const DiscToc& toc);
} // namespace zelvo

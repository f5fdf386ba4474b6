#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** TagLib reads the attribute lists of an ASF (WMA) file by the count each
    list states, whether or not the file holds that many: a list that claims
    65,535 attributes at the very end of a 2 KB file makes 65,535 empty ones,
    at a cost of about 64 MB and a fifth of a second for every opening, and
    several times that on a busy machine. This walks the header the way TagLib
    does, byte for byte, without keeping anything, and tells whether any
    counted attribute would start past the end of the file. */
class AsfTagCheck
{
public:
    /** False for a file TagLib would read as ASF whose attribute lists count
        more attributes than the file holds; true for every other file. */
    static bool isSafeToOpen (const juce::File& file);
};
} // namespace zelvo

#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The ID3v2 tag some tools put in front of any file, whatever its format
    (Monkey's Audio, Shorten): where the format's own bytes begin. */
class Id3v2Prefix
{
public:
    /** The bytes the tag at the start of `in` takes (header, body and footer);
        0 when the stream does not start with one. Leaves `in` anywhere. */
    static juce::int64 length (juce::InputStream& in);
};
} // namespace zelvo

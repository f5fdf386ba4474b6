#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** A check of a Monkey's Audio header before FFmpeg believes it. FFmpeg's
    demuxer sizes two tables by the header's count of frames and seek table
    length, zeroing gigabytes for a few flipped bits, before it looks at
    the rest of the file: a file claiming a seek table or more frames than
    its bytes could hold is refused first. */
class ApeHeader
{
public:
    /** False for a Monkey's Audio file (its "MAC " signature at the start or
        behind an ID3v2 tag) whose header claims no frames, or a seek table
        or count of frames larger than the file; true for anything else. */
    static bool fitsTheFile (const juce::File& file);
};
} // namespace zelvo

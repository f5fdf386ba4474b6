#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** What a music file's content looks like, cheaply: its size and a digest of
    fixed slices at its start, spread through its middle and at its end, so
    that the cost stays the same however large the file is. A file that was
    moved or renamed keeps its key; two files of the same size whose audio or
    tags differ get different keys. Empty when the file cannot be read, or
    when it no longer has the size the caller saw (still being written). */
juce::String audioKeyOf (const juce::File& file, juce::int64 expectedSize);
} // namespace zelvo

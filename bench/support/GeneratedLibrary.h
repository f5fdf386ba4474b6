#pragma once

#include <juce_core/juce_core.h>

namespace zelvo::bench
{
constexpr int generatedSongCount = 100000;

/** A library database of 100,000 generated songs: some 5,000 artists with two
    albums of ten tracks each, most songs analysed, a few with covers found
    online. Made once in $TMPDIR/zelvo-bench/ and reused while it holds all
    its songs; benchmarks that write to a library work on a copy. */
juce::File generatedLibrary();
} // namespace zelvo::bench

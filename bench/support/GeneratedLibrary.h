#pragma once

#include <juce_core/juce_core.h>

namespace zelvo::bench
{
/** Songs in the generated library. */
constexpr int generatedSongCount = 100000;

/** A library database of 100,000 generated songs (some 5,000 artists with two
    albums of ten tracks each, most songs analysed, about half with covers),
    made once in $TMPDIR/zelvo-bench/ and reused while it is complete. The
    files it names do not exist. */
juce::File generatedLibrary();
} // namespace zelvo::bench

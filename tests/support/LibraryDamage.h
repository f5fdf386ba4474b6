#pragma once

#include <juce_core/juce_core.h>

namespace zelvo::test
{
/** A real library database as the program leaves it, in a file of its own:
    a library folder (on a drive that is not there), the given number of
    songs with tempo, key and waveform, a playlist, play history and
    settings. Every connection is closed on return, so all of it is in the
    file itself. */
void buildLibrary (const juce::File& file, int songs);

/** The ways a library file is found damaged. */
enum class Damage
{
    randomBytes,   // the whole file overwritten with noise
    truncated,     // cut off halfway
    newerVersion,  // whole, but at a schema version from the future
    scrambledPages // three pages in the middle overwritten with noise
};

/** Damages the file in that way (with a fixed seed, so each run is the same). */
void damage (const juce::File& file, Damage how);

/** A few words for test names. */
const char* nameOf (Damage how);

/** The SHA-256 of the file's bytes in hex, empty when it cannot be read. */
juce::String fileHash (const juce::File& file);

/** The number of rows of the songs table, read without touching anything
    else; -1 when the file cannot be read that far. */
juce::int64 songCount (const juce::File& file);
} // namespace zelvo::test

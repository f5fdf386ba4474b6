#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvo::test
{
/** A file of a folder that holds every type the library takes, and what the
    library should make of its tags. */
struct TypedFile
{
    juce::File file;
    juce::String title;  // from the tags, or the file's name when it has none
    juce::String artist; // empty when the file names none
};

/** Writes one file of each type of the table of types into `folder` (and of
    the other codecs .ogg files commonly hold), each a tone of `seconds`:
    the standard recipes, containers whose tags only FFmpeg reads, and DSD,
    Monkey's Audio and Shorten written from the formats' layouts, as no
    Debian tool encodes them. Fails
    the test when a type of the table has no file. */
std::vector<TypedFile> writeOneOfEachType (const juce::File& folder, double seconds = 0.25);
} // namespace zelvo::test

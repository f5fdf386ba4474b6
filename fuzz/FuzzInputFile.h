#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace zelvo
{
/** Puts a fuzz input where ZELVO's entry points look for music: in a file.
    The tag, decoder and playlist code open files by name (TagLib, libmpg123
    and FFmpeg each read through their own file layer), so the input goes
    through exactly the path a song on disk takes. Each process writes into a
    folder of its own under $TMPDIR (else /dev/shm, else /tmp), so parallel
    fuzzing jobs never share a file; the folder goes when the process ends. */
class FuzzInputFile
{
public:
    /** Replaces the process's input file with `size` bytes, named with
        `extension` (with the dot), and returns it. */
    static juce::File write (const uint8_t* data, size_t size, const juce::String& extension);
};
} // namespace zelvo

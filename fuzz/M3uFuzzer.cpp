// Importing a hostile M3U or M3U8 playlist: any bytes, any encoding, any
// line endings. Input: the playlist file.

#include "FuzzInputFile.h"

#include "library/M3uPlaylist.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto playlist = zelvo::FuzzInputFile::write (data, size, ".m3u8");

    // Every entry is a line of its own, so there can be no more entries
    // than line breaks plus one.
    const auto entries = zelvo::m3uEntries (playlist);
    size_t lineBreaks = 0;
    for (size_t i = 0; i < size; ++i)
        lineBreaks += data[i] == '\n' || data[i] == '\r';
    if ((size_t) entries.size() > lineBreaks + 1)
        __builtin_trap();

    for (const auto& entry : entries)
        if (entry == juce::File())
            __builtin_trap();
    return 0;
}

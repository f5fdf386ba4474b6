/*
 * Maps a harness's selector byte to a file extension by indexing a fixed list modulo its length,
 * so every byte value names some format.
 */
#include "FuzzFormats.h"

namespace zelvo
{
const juce::StringArray& FuzzFormats::extensions()
{
    // The seed generator writes these selectors into its files: append, never reorder.
    static const juce::StringArray list { ".mp3", ".flac", ".ogg", ".m4a", ".alac",
                                          ".wav", ".aif", ".aiff", ".wma", ".aac",
                                          ".opus", ".m4b", ".m4r", ".wv", ".tta", ".aifc",
                                          ".mka", ".ac3", ".eac3", ".oga", ".spx", ".webm",
                                          ".dsf", ".dff", ".mpc",
                                          ".ape", ".shn", ".tak" };
    return list;
}

juce::String FuzzFormats::pick (uint8_t selector)
{
    // With the 28 listed extensions, selector 30 wraps to index 2, ".ogg".
    return extensions()[selector % extensions().size()];
}
} // namespace zelvo

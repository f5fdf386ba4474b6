#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvo
{
/** Every kind of music file the library takes, in one table that the scanner,
    drag and drop, the tag reader and writer, the decoders, the desktop entry
    and the fuzz targets all follow. Judged by the lower-cased extension; what
    a container really holds is found when it is opened. */
class AudioFileTypes
{
public:
    /** Who reads the tags. */
    enum class Tags
    {
        tagLib,     // TagLib reads and writes them
        container,  // FFmpeg reads the container's metadata, read-only
        readOnly    // TagLib reads them (through ZELVO's own file types); nothing writes them
    };

    struct Type
    {
        const char* extension;  // with the dot, lower case
        Tags tags;
        const char* mimeTypes;  // for the desktop entry, ';'-separated
    };

    static const std::vector<Type>& all();

    /** The type of the file's extension; nullptr when the library does not take it. */
    static const Type* find (const juce::File& file);

    static bool isSupported (const juce::File& file) { return find (file) != nullptr; }

    /** Whether ZELVO can write tags into the file's type. */
    static bool canWriteTags (const juce::File& file);

    /** What the tag editor says before anyone types, for a file whose tags
        cannot be written: "ZELVO can't write tags into .mka files yet". */
    static juce::String cannotWriteMessage (const juce::File& file);

    /** "*.mp3;*.flac;..." for file choosers. */
    static juce::String wildcards();

    /** Every MIME type of the table, each once, in table order. */
    static juce::StringArray mimeTypes();
};
} // namespace zelvo

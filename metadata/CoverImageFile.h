#pragma once

#include "metadata/Tags.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace zelvo
{
/** An image file the user picked to be a cover: its bytes as they will be
    embedded or kept, the MIME type its bytes (not its name) say, and the
    decoded picture. */
struct CoverImageFile
{
    /** No cover file larger than this is read. */
    static constexpr juce::int64 largestFile = (juce::int64) 40 << 20;

    EmbeddedPicture picture;
    juce::Image image;

    /** The file's cover; nothing when it is missing, larger than
        `largestFile`, unreadable or not a PNG or JPEG that decodes. */
    static std::optional<CoverImageFile> read (const juce::File& file);

    /** "image/png" for PNG bytes, else "image/jpeg". */
    static juce::String mimeTypeOf (const juce::MemoryBlock& bytes);
};
} // namespace zelvo

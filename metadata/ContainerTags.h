#pragma once

#include "metadata/Tags.h"

#include <optional>

namespace zelvo
{
/** Tags, audio properties and the cover of files whose container TagLib does
    not read (Matroska, raw AC-3, Shorten, RF64 WAV), through FFmpeg's demuxers, read
    only. Bounded in time: a file that takes longer than a few seconds to open
    is given up. */
class ContainerTags
{
public:
    /** Fills `tags` as readTags does; false, with `tags` untouched, when no
        audio stream is found or its format is one no music has. */
    static bool read (const juce::File& file, SongTags& tags);

    /** The first picture attached to the file (a cover image), if any. */
    static std::optional<EmbeddedPicture> picture (const juce::File& file);

    /** Whether the file starts as a 64-bit RIFF (RF64, BW64), which TagLib does not read. */
    static bool isRiff64 (const juce::File& file);
};
} // namespace zelvo

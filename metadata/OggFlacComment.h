#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Where the comment of an Ogg FLAC file stands among its header blocks.
    FFmpeg ends the headers with the comment; TagLib rewrites a comment without
    its last-block flag, after which no FLAC decoder finds the audio. Files
    with blocks after the comment (flac --ogg pads it) keep their flag. */
class OggFlacComment
{
public:
    /** True when the file is Ogg FLAC and its comment, the second header
        packet, is marked as the last header block, or cannot be found. */
    static bool endsTheHeaders (const juce::File& file);
};
} // namespace zelvo

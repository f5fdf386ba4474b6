#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
/** The length of a Musepack stream as its header counts it. FFmpeg knows
    only whole packets of frames (a length off by over a second) and decodes
    the last frame's padding as if it were music; the header's count of
    samples, less the encoder's leading silence, is the song. */
class MusepackLength
{
public:
    /** Sample frames per channel; nothing when the file is not Musepack or
        its header counts none. */
    static std::optional<juce::int64> frames (const juce::File& file);
};
} // namespace zelvo

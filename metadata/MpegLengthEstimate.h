#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
/** The length of an MPEG audio stream judged by the bit rate of its frames,
    for a file whose frame count (a Xing or VBRI header) cannot be true. The
    first frame may be that header itself, so the second one's rate is used
    when it follows in the same format. Reads two frame headers. */
class MpegLengthEstimate
{
public:
    /** Seconds the audio from `firstFrameOffset` to the end of the file plays
        at the frames' bit rate; nothing when no frame header is found there. */
    static std::optional<double> fromFrames (const juce::File& file, juce::int64 firstFrameOffset);

    struct Frame
    {
        int version = 0;     // 1 for MPEG-1, 2 for MPEG-2, 25 for MPEG-2.5
        int layer = 0;
        int bitRate = 0;     // bits per second
        int sampleRate = 0;
        int length = 0;      // bytes, header included
    };

    /** The frame whose 4-byte header is `bytes`; nothing when they are not one
        (or state a free-format rate, which gives no length). */
    static std::optional<Frame> parse (const juce::uint8* bytes);
};
} // namespace zelvo

#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
/** The true length of a FLAC stream, read from its last frame rather than
    from the total its header claims. STREAMINFO's 36-bit sample count is
    the one number a damaged FLAC lies with (it may claim hundreds of hours),
    whereas every frame header names its own first sample and block size and
    is protected by a CRC. */
class FlacStreamEnd
{
public:
    /** The number of sample frames in the file's last frames, or nothing when
        the file is not FLAC or no trustworthy last frame is found near its
        end (a truncated or padded file, or a stream of one frame). Reads the stream's header and at
        most the last two frames' worth of bytes. */
    static std::optional<juce::int64> totalFrames (const juce::File& file);
};
} // namespace zelvo

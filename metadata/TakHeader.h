#pragma once

#include "metadata/HeaderBytes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace zelvo
{
/** What the stream info of a TAK file says: the "tBaK" signature, then
    metadata blocks up to an end block, the stream info among them, each
    closed by a CRC-24. Checked before it is given out: a block that fails its
    CRC or runs past the file, a layout the decoder does not know (codec,
    sample size, frame size), or a channel count and rate no music has make
    no header. The sample count is cut to where the last frames end
    (TakStreamEnd), or else to what the file's bytes can hold. */
struct TakHeader
{
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    int frameSamples = 0;         // samples per channel in every frame but the last
    juce::int64 samples = 0;      // per channel; 0 when neither the stream info nor the last frames tell
    juce::int64 audioStart = 0;   // where the first frame starts

    double seconds() const { return sampleRate > 0 ? (double) samples / sampleRate : 0.0; }

    using ReadAt = HeaderBytes::ReadAt;

    static std::optional<TakHeader> parse (const ReadAt& readAt, juce::int64 fileSize);
    static std::optional<TakHeader> read (const juce::File& file);

    /** The fewest bytes a frame takes: its header, two CRCs and a byte of audio. */
    static constexpr int smallestFrameBytes = 12;
};
} // namespace zelvo

#pragma once

#include "metadata/HeaderBytes.h"

#include <optional>

namespace zelvo
{
/** Where a TAK stream really ends, read from its last frames rather than
    from the count its stream info claims: a file cut short still claims its
    whole length, whereas every frame header names its own number and, in
    the last frame, its length, under a CRC-24. */
class TakStreamEnd
{
public:
    /** Samples per channel up to the end of the last frame found in the last
        megabyte before the file's APEv2 tag: the frame marked last, or else
        the frames before the last header found (whose frame may be cut).
        Nothing when no frame header is found there. */
    static std::optional<juce::int64> samples (const HeaderBytes::ReadAt& readAt, juce::int64 audioStart,
                                               juce::int64 fileSize, int frameSamples);
};
} // namespace zelvo

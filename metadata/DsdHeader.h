#pragma once

#include "metadata/HeaderBytes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace zelvo
{
/** What the header of a DSD file (a Sony .dsf "DSD " file or a Philips
    DSDIFF .dff "FRM8" file) says about its audio and where its ID3v2 tag
    lies. Everything is checked against the file before it is given out: a
    rate DSD does not run at, more samples than the data holds or a tag
    outside the file make no header. Compressed DSDIFF (DST) is not taken. */
struct DsdHeader
{
    enum class Container { dsf, dff };

    Container container = Container::dsf;
    int dsdRate = 0;                  // one-bit samples per second and channel: 2822400 for DSD64
    int channels = 0;
    juce::int64 samplesPerChannel = 0;
    juce::int64 tagOffset = 0;        // where the ID3v2 tag starts; 0 when there is none
    juce::int64 tagSize = 0;

    /** "DSD64" for 2.8224 MHz (64 times 44.1 kHz), "DSD128" and so on. */
    static juce::String rateName (int dsdRate);

    double seconds() const { return dsdRate > 0 ? (double) samplesPerChannel / dsdRate : 0.0; }

    using ReadAt = HeaderBytes::ReadAt;

    static std::optional<DsdHeader> parse (const ReadAt& readAt, juce::int64 fileSize);
    static std::optional<DsdHeader> read (const juce::File& file);

    /** The rates DSD is recorded at: 64, 128, 256 or 512 times 44.1 or 48 kHz. */
    static bool isDsdRate (juce::int64 rate) noexcept;
};
} // namespace zelvo

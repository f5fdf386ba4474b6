#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <memory>

namespace zelvo
{
/** What a ripped track is written as. The numbers are those of the format choice. */
enum class CdFormat
{
    flac = 0,
    aac = 1
};

/** Writes one track of CD audio (44.1 kHz, stereo, 16-bit interleaved) to a
    file. Created, fed and finished on one thread. */
class TrackEncoder
{
public:
    static constexpr int sampleRate = 44100;
    static constexpr int aacBitRate = 192000;

    virtual ~TrackEncoder() = default;
    virtual bool write (const int16_t* frames, int frameCount) = 0;
    /** Completes and closes the file; true when everything reached the disk. */
    virtual bool finish() = 0;

    /** The encoder for the format writing to `file`, or null when the file
        cannot be created or the format has no encoder here. */
    static std::unique_ptr<TrackEncoder> create (CdFormat format, const juce::File& file);

    /** Whether this system can encode AAC; asked once, then remembered. */
    static bool isAacAvailable();

    static juce::String extension (CdFormat format);
    static juce::String label (CdFormat format);
    /** The value of the format setting: "flac" or "aac". */
    static juce::String settingValue (CdFormat format);
};
} // namespace zelvo

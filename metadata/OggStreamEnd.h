#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
/** The granule position of an Ogg file's last page, which for FLAC and Speex
    counts the frames up to the stream's end. Encoders that stream (FFmpeg's
    Ogg FLAC) leave the header's total empty; the last page always has it. */
class OggStreamEnd
{
public:
    /** The last complete page's granule position whose checksum holds, or
        nothing when none is found in the file's last 128 KB (a page is at most
        65307 bytes). */
    static std::optional<juce::int64> lastGranule (const juce::File& file);

    /** The Ogg page checksum (CRC-32, polynomial 0x04c11db7, not reflected),
        computed with the checksum field taken as zero. */
    static juce::uint32 pageChecksum (const juce::uint8* page, size_t size);
};
} // namespace zelvo

#pragma once

#include <mp4file.h>

#include <optional>

namespace zelvo
{
/** The stream description of an Apple Lossless track in an MP4 file, read
    from its "alac" sample entry. TagLib reads it only when the sample entry
    has exactly the size iTunes writes, and reports no sample rate or channels
    for ALAC files whose entry carries more boxes (FFmpeg adds a bit-rate box),
    so the reader falls back to this. */
struct AlacDescription
{
    int sampleRate = 0;
    int channels = 0;
    int bitrate = 0; // kbit/s, as the description states it

    static std::optional<AlacDescription> read (TagLib::MP4::File& file);
};
} // namespace zelvo

#pragma once

#include <audioproperties.h>
#include <tfile.h>

namespace zelvo
{
/** Audio properties of a raw AAC (ADTS) stream, found by walking its frame
    headers: every frame states its length and sample count, so the duration
    is exact rather than estimated from a bit rate. The walk ends at the first
    bytes that are not a frame header of the same stream (a trailing tag, or
    damage). A walk that the file's stream cuts short (BoundedFileStream)
    counts the rest of the file as frames like those it saw. The sample rate
    is the one the headers carry; for HE-AAC that is the core rate, half of
    what a decoder puts out. */
class AdtsProperties : public TagLib::AudioProperties
{
public:
    AdtsProperties (TagLib::File& file, long audioStart, ReadStyle style);

    /** True when a frame header starts at `offset` and, unless that frame ends
        the file, another follows it. */
    static bool isStreamAt (TagLib::File& file, long offset);

    int length() const override { return (int) (milliseconds / 1000); }
    // Hides the base class's version, which only knows whole seconds for
    // property types it does not know.
    int lengthInMilliseconds() const { return (int) milliseconds; }
    int bitrate() const override { return kbitPerSecond; }
    int sampleRate() const override { return rate; }
    int channels() const override { return channelCount; }

private:
    long long milliseconds = 0;
    int kbitPerSecond = 0;
    int rate = 0;
    int channelCount = 0;
};
} // namespace zelvo

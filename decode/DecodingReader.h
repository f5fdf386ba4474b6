#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace zelvo
{
/** What the decoders share: 32-bit float output, a validity that callers
    check after construction, and reads that always succeed, with silence for
    what cannot be decoded and for anything outside the song. A decoder only
    decodes ranges that lie inside the song. */
class DecodingReader : public juce::AudioFormatReader
{
public:
    bool isValid() const noexcept { return valid; }

    /** How long the audio really is, once `reader` has been read through from
        start to end: for a decoder, as far as anything decoded (a stream cut
        short ends before its header's length); for other readers their
        length, which their headers state exactly. */
    static double decodedSeconds (const juce::AudioFormatReader& reader);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) final;

protected:
    explicit DecodingReader (const juce::String& formatName);

    /** Writes `count` frames from `start` (all inside the song) into the
        destination from `destOffset` on; returns how many it wrote, from the
        first on, when the stream fails or ends before. */
    virtual int decodeFrames (int* const* destChannels, int numDestChannels, int destOffset,
                              juce::int64 start, int count) = 0;

    bool valid = false;

private:
    juce::int64 furthest = 0; // the frame after the last one decoded so far
};
} // namespace zelvo

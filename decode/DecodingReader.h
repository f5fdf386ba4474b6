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
};
} // namespace zelvo

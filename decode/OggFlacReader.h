#pragma once

#include "decode/DecodingReader.h"

#include <memory>
#include <vector>

namespace zelvo
{
class GuardedFileStream;

/** Decodes FLAC in an Ogg container (.oga, .ogg) with libFLAC, which seeks to
    the exact sample asked for. The length is the stream header's, or, when
    the encoder left it out (FFmpeg streams it), the last page's granule
    position. Callers check isValid() after construction. */
class OggFlacReader : public DecodingReader
{
public:
    explicit OggFlacReader (const juce::File& file);
    ~OggFlacReader() override;

    /** libFLAC hands decoded blocks and the header here; for its callbacks only. */
    void takeBlock (const int* const* channels, juce::int64 firstFrame, int channelCount, int bits, int frames);
    void takeStreamInfo (unsigned int channels, unsigned int rate, unsigned int bits, juce::int64 totalFrames);

    GuardedFileStream& input() noexcept { return *stream; }

protected:
    int decodeFrames (int* const* destChannels, int numDestChannels, int destOffset,
                      juce::int64 start, int count) override;

private:
    bool open (const juce::File& file);
    bool decodeNextBlock();

    std::unique_ptr<GuardedFileStream> stream;
    struct Decoder; // libFLAC's, whose type cannot be declared ahead
    std::unique_ptr<Decoder> flac;
    unsigned int streamBits = 0;
    std::vector<float> block;     // interleaved frames of the last block decoded
    juce::int64 position = 0;     // the frame `block` begins with

    JUCE_DECLARE_NON_COPYABLE (OggFlacReader)
};
} // namespace zelvo

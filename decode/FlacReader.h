#pragma once

#include "decode/DecodingReader.h"

#include <memory>
#include <vector>

namespace zelvo
{
class GuardedFileStream;

/** Decodes FLAC, native (.flac) or in an Ogg container (.oga, .ogg), with
    libFLAC, which seeks to the exact sample asked for. The length is the
    stream header's, or, when the encoder left it out (FFmpeg streams Ogg
    FLAC), the last frames' or the last page's. Frames whose channel count
    differs from the header's are silence: libFLAC hands them over as they
    are, and a reader trusting the header would read past their buffers.
    Gives integer samples of the stream's bit depth, as JUCE's FLAC reader
    did. Callers check isValid() after construction. */
class FlacReader : public DecodingReader
{
public:
    enum class Container { native, ogg };

    FlacReader (const juce::File& file, Container container);
    ~FlacReader() override;

    /** libFLAC hands decoded blocks and the header here; for its callbacks only. */
    void takeBlock (const int* const* channels, juce::int64 firstFrame, int channelCount, int bits, int frames);
    void takeStreamInfo (unsigned int channels, unsigned int rate, unsigned int bits, juce::int64 totalFrames);

    GuardedFileStream& input() noexcept { return *stream; }

protected:
    int decodeFrames (int* const* destChannels, int numDestChannels, int destOffset,
                      juce::int64 start, int count) override;

private:
    bool open (const juce::File& file, Container container);
    bool decodeNextBlock();

    std::unique_ptr<GuardedFileStream> stream;
    struct Decoder; // libFLAC's, whose type cannot be declared ahead
    std::unique_ptr<Decoder> flac;
    unsigned int streamBits = 0;
    void writeBlock (int* const* destChannels, int numDestChannels, int destOffset, int from, int count) const;

    std::vector<int> block;       // interleaved frames of the last block decoded, left-justified
    juce::int64 position = 0;     // the frame `block` begins with

    JUCE_DECLARE_NON_COPYABLE (FlacReader)
};
} // namespace zelvo

#pragma once

#include "decode/DecodingReader.h"

#include <memory>
#include <vector>

struct mpg123_handle_struct;

namespace zelvo
{
class GuardedFileStream;

/** Decodes MPEG audio Layer III files with libmpg123: float output, gapless
    trimming of the encoder's delay and padding, the exact length from a scan
    of every frame, and sample-accurate seeking through the frame index built
    by that scan. Valid only for one or two channels, a sample rate that real
    music has (AudioHeaderLimits) and at least one sample; callers check
    isValid() after construction. */
class Mp3Reader : public DecodingReader
{
public:
    explicit Mp3Reader (const juce::File& file);
    ~Mp3Reader() override;

protected:
    int decodeFrames (int* const* destChannels, int numDestChannels, int destOffset,
                      juce::int64 start, int count) override;

private:
    static constexpr int framesPerDecode = 4096;

    bool open (const juce::File& file);
    bool seekTo (juce::int64 frame);

    std::unique_ptr<GuardedFileStream> stream;
    mpg123_handle_struct* decoder = nullptr;
    std::vector<float> scratch;
    juce::int64 position = 0; // the frame the decoder stands at; -1 when unknown

    JUCE_DECLARE_NON_COPYABLE (Mp3Reader)
};
} // namespace zelvo

#pragma once

#include "cd/TrackEncoder.h"
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace zelvo
{
/** AAC at 192 kbit/s in an MPEG-4 (.m4a) file through FFmpeg's own AAC
    encoder, fed CD audio in any block sizes. */
class FfmpegAacEncoder : public TrackEncoder
{
public:
    /** Null when the file cannot be created or there is no AAC encoder. */
    static std::unique_ptr<FfmpegAacEncoder> create (const juce::File& file);
    ~FfmpegAacEncoder() override;

    bool write (const int16_t* frames, int frameCount) override;
    bool finish() override;

    static bool isAvailable();

private:
    FfmpegAacEncoder() = default;
    bool open (const juce::File& file);
    bool encodePending (bool flushAll);
    bool send (const AVFrame* frame);
    void close();

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    bool failed = false;
    bool finished = false;
    int frameSize = 1024;
    juce::int64 nextPts = 0;
    std::vector<float> pendingLeft, pendingRight; // frames not yet a whole encoder frame
};
} // namespace zelvo

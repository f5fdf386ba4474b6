#pragma once

#include "decode/DecodingReader.h"

#include <memory>
#include <utility>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace zelvo
{
class GuardedFileStream;

/** Decodes the first audio stream of any file FFmpeg can open (AAC and ALAC in
    MP4, raw ADTS, WMA and whatever else the format manager cannot read),
    converted to interleaved float at the stream's own rate and channel count.

    Decoded frames go into a small cache that starts at `cacheStart`. A request
    inside the cache is copied from it; one at most two seconds beyond it is
    reached by decoding forward; anything else seeks, and the first frame
    decoded after a seek (`resync`) fixes where the cache starts; the frames
    decoded before the wanted one only settle the decoder and are never
    handed out. Callers check
    isValid() after construction. */
class FfmpegReader : public DecodingReader
{
public:
    explicit FfmpegReader (const juce::File& file);
    ~FfmpegReader() override;

protected:
    int decodeFrames (int* const* destChannels, int numDestChannels, int destOffset,
                      juce::int64 start, int count) override;

private:
    enum class Decoded { frame, end, failed };

    bool open (const juce::File& file);
    bool openInput (const juce::File& file);
    bool reopenInput();
    void closeInput();
    void passOverOtherStreams();
    bool openDecoder();
    juce::int64 durationInFrames();
    juce::int64 countFramesByReadingPackets();
    juce::int64 shortenFrames();
    juce::int64 countFramesByDecoding();
    juce::int64 countOpusFrames();
    juce::int64 indexVorbisPackets();
    bool rewind();
    bool seekTo (juce::int64 frame);
    void restartCache (juce::int64 start, juce::int64 target);
    void sendPacketHolding (juce::int64 timestamp);
    Decoded decodeIntoCache();
    bool appendToCache (const AVFrame& decoded);
    bool configureConverter (const AVFrame& decoded);
    bool flushConverter();
    juce::int64 framePosition (const AVFrame& decoded) const;
    juce::int64 cachedFrames() const noexcept { return (juce::int64) (cache.size() / numChannels); }

    juce::File source;
    std::unique_ptr<GuardedFileStream> stream;
    AVIOContext* input = nullptr;  // reads through `stream`
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* converter = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int streamIndex = -1;
    juce::int64 streamStart = 0;   // the stream's first time stamp, in its time base
    int converterInputFormat = -1; // the sample format the converter was set up for
    int converterInputRate = 0;
    int converterInputChannels = 0;
    int firstFrameSize = 0;        // frames the first decoded frame held
    int opusPacketSize = 0;        // 48 kHz frames in an Opus stream's first packet
    int decoderDelay = 0;          // frames the decoder puts in front of the stream's first
    // Musepack's seek table is misread by FFmpeg (its second entry lands a
    // packet late while naming the earlier one): its seeks read the packets
    // from the start instead, which costs little, as they are long and few.
    bool seekByReading = false;
    // Shorten's raw stream stamps nothing and cannot seek: frames are
    // counted from the start, a seek backwards starts over and one forwards
    // decodes on.
    bool readFromStart = false;
    bool draining = false;         // the demuxer is exhausted and the decoder is being emptied

    std::vector<std::pair<juce::int64, juce::int64>> packetStarts; // time stamp, first frame; see indexVorbisPackets
    std::vector<float> cache;      // interleaved frames from cacheStart on
    juce::int64 cacheStart = 0;
    juce::int64 seekTarget = 0;    // where the last seek aimed, for streams without time stamps
    // Frames the decoder gave before it had settled after the last seek: in
    // the cache, but not what a straight read gives there.
    juce::int64 settledFrom = 0;
    bool endOfStream = false;
    bool resync = true;

    JUCE_DECLARE_NON_COPYABLE (FfmpegReader)
};
} // namespace zelvo

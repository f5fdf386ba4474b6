/*
 * Encodes 16-bit stereo CD audio as AAC in an "ipod" (m4a) container. create calls open, which
 * sets up codec, stream, frame and packet and writes the header. write converts samples to float
 * planes held in pendingLeft and pendingRight, and encodePending cuts them into encoder-sized
 * frames for send, which passes every packet the encoder has ready to the muxer. finish encodes
 * the remainder, drains the encoder, writes the trailer and closes the file. close frees
 * everything and also runs from the destructor, so a failed open is cleaned up when create drops
 * the object.
 */
#include "cd/FfmpegAacEncoder.h"

#include "core/Log.h"
#include <mutex>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace zelvo
{
namespace
{
// FFmpeg reports on stderr by default; what matters here comes back as return codes.
void quietenLibraries()
{
    static std::once_flag once;
    // call_once sets the log level a single time for the whole process.
    std::call_once (once, [] { av_log_set_level (AV_LOG_QUIET); });
}
} // namespace

bool FfmpegAacEncoder::isAvailable()
{
    // The lookup runs on the first call and the result is cached in the static.
    static const bool available = avcodec_find_encoder (AV_CODEC_ID_AAC) != nullptr;
    return available;
}

std::unique_ptr<FfmpegAacEncoder> FfmpegAacEncoder::create (const juce::File& file)
{
    // Built with new because the constructor is private.
    std::unique_ptr<FfmpegAacEncoder> encoder (new FfmpegAacEncoder());
    if (! encoder->open (file))
        return nullptr;
    return encoder;
}

FfmpegAacEncoder::~FfmpegAacEncoder() { close(); }

bool FfmpegAacEncoder::open (const juce::File& file)
{
    quietenLibraries();
    const AVCodec* aac = avcodec_find_encoder (AV_CODEC_ID_AAC);
    if (aac == nullptr)
        return false;
    // The target ends in ".part" while it is written, so the container is named, not guessed.
    if (avformat_alloc_output_context2 (&format, nullptr, "ipod", nullptr) < 0 || format == nullptr)
        return false;
    // The muxer checks the name it is told for ".m4a"; the bytes go to avio below.
    const auto finalName = file.getFileName().upToLastOccurrenceOf (".part", false, false);
    format->url = av_strdup (finalName.toRawUTF8());
    stream = avformat_new_stream (format, nullptr);
    codec = avcodec_alloc_context3 (aac);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    // Any failed allocation returns false; whatever was allocated is freed by close through the
    // destructor.
    if (stream == nullptr || codec == nullptr || frame == nullptr || packet == nullptr)
        return false;

    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = sampleRate;
    codec->bit_rate = aacBitRate;
    av_channel_layout_default (&codec->ch_layout, 2);
    // A time base of 1/sampleRate makes each pts a count of frames, which encodePending advances.
    codec->time_base = AVRational { 1, sampleRate };
    // Containers such as MP4 want codec headers in the stream parameters instead of in each
    // packet.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2 (codec, aac, nullptr) < 0)
        return false;
    if (avcodec_parameters_from_context (stream->codecpar, codec) < 0)
        return false;
    stream->time_base = codec->time_base;
    // A codec that reports no fixed frame size is fed 1024 frames at a time.
    frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;

    // "file:" keeps a colon in the path from being taken for a protocol.
    const auto url = ("file:" + file.getFullPathName()).toStdString();
    if (avio_open (&format->pb, url.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header (format, nullptr) < 0)
        return false;
    // Gates write and finish: neither encodes anything unless the header went out.
    headerWritten = true;

    frame->format = codec->sample_fmt;
    frame->sample_rate = sampleRate;
    av_channel_layout_copy (&frame->ch_layout, &codec->ch_layout);
    frame->nb_samples = frameSize;
    return av_frame_get_buffer (frame, 0) >= 0;
}

bool FfmpegAacEncoder::send (const AVFrame* toSend)
{
    if (avcodec_send_frame (codec, toSend) < 0)
        return false;
    for (;;)
    {
        const int got = avcodec_receive_packet (codec, packet);
        // EAGAIN means the encoder wants more input and EOF means it has been fully drained; both
        // count as success.
        if (got == AVERROR (EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0)
            return false;
        // The muxer may choose a different stream time base when writing the header, so timestamps
        // are converted to it.
        av_packet_rescale_ts (packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int written = av_interleaved_write_frame (format, packet);
        av_packet_unref (packet);
        if (written < 0)
            return false;
    }
}

bool FfmpegAacEncoder::encodePending (bool flushAll)
{
    size_t used = 0;
    const size_t available = pendingLeft.size();
    // With 2500 frames pending and frameSize 1024, a normal call sends 1024 and 1024 and keeps
    // 452; with flushAll the 452 also go out as a short final frame.
    while (available - used >= (size_t) frameSize || (flushAll && used < available))
    {
        const int n = (int) std::min ((size_t) frameSize, available - used);
        // The encoder may still hold a reference to the previous buffer, so the frame is made
        // writable before being overwritten.
        if (av_frame_make_writable (frame) < 0)
            return false;
        frame->nb_samples = n;
        auto* l = reinterpret_cast<float*> (frame->data[0]);
        auto* r = reinterpret_cast<float*> (frame->data[1]);
        std::copy (pendingLeft.begin() + (std::ptrdiff_t) used, pendingLeft.begin() + (std::ptrdiff_t) (used + (size_t) n), l);
        std::copy (pendingRight.begin() + (std::ptrdiff_t) used, pendingRight.begin() + (std::ptrdiff_t) (used + (size_t) n), r);
        frame->pts = nextPts;
        nextPts += n;
        used += (size_t) n;
        if (! send (frame))
            return false;
    }
    // Consumed frames are removed from the front; the remainder waits for the next write or
    // finish.
    pendingLeft.erase (pendingLeft.begin(), pendingLeft.begin() + (std::ptrdiff_t) used);
    pendingRight.erase (pendingRight.begin(), pendingRight.begin() + (std::ptrdiff_t) used);
    return true;
}

bool FfmpegAacEncoder::write (const int16_t* frames, int frameCount)
{
    if (failed || finished || ! headerWritten || frameCount < 0)
        return false;
    for (int i = 0; i < frameCount; ++i)
    {
        // Dividing by 32768 maps -32768…32767 to -1.0…just under 1.0.
        pendingLeft.push_back ((float) frames[2 * i] / 32768.0f);
        pendingRight.push_back ((float) frames[2 * i + 1] / 32768.0f);
    }
    // failed stays set, so every later write and finish reports failure.
    failed = ! encodePending (false);
    return ! failed;
}

bool FfmpegAacEncoder::finish()
{
    // finish runs once; a second call returns false.
    if (finished)
        return false;
    finished = true;
    bool ok = ! failed && headerWritten;
    // A null frame puts the encoder into drain mode so send writes out the packets it still holds.
    ok = ok && encodePending (true) && send (nullptr);
    ok = ok && av_write_trailer (format) == 0;
    if (format != nullptr && format->pb != nullptr)
    {
        avio_flush (format->pb);
        ok = ok && format->pb->error == 0;
        // The close is placed first so it runs even when ok is already false.
        ok = avio_closep (&format->pb) == 0 && ok;
    }
    if (! ok)
        Log::warning ("cd", "the AAC encoder could not finish its file");
    // pb is already null here, so close only frees the contexts, frame and packet.
    close();
    return ok;
}

void FfmpegAacEncoder::close()
{
    if (format != nullptr)
    {
        // Reached when finish was never called, closing the file left open by open.
        if (format->pb != nullptr)
            avio_closep (&format->pb);
        avformat_free_context (format);
        format = nullptr;
    }
    avcodec_free_context (&codec);
    av_frame_free (&frame);
    av_packet_free (&packet);
}
} // namespace zelvo

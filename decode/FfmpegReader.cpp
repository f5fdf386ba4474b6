#include "decode/FfmpegReader.h"

#include "core/Log.h"
#include "decode/GuardedFileStream.h"
#include "decode/ReaderChannels.h"
#include "metadata/ApeHeader.h"
#include "metadata/AudioHeaderLimits.h"
#include "metadata/DsdHeader.h"
#include "metadata/MusepackLength.h"
#include "metadata/ShortenHeader.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavcodec/vorbis_parser.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace zelvo
{
namespace
{
void initialiseLibraries()
{
    // Broken files are an expected input here and are answered with silence,
    // so FFmpeg's own complaints on stderr would only be noise.
    static std::once_flag once;
    std::call_once (once, [] { av_log_set_level (AV_LOG_QUIET); });
}

// Converts a count of stream time-base units into frames, truncating.
juce::int64 unitsToFrames (juce::int64 units, AVRational timeBase, double rate)
{
    return (juce::int64) ((long double) units * timeBase.num * rate / timeBase.den);
}
constexpr int inputBufferSize = 1 << 16;

// FFmpeg reads the file through these, so that every read passes the
// stream's guards (a stop request, a long run of garbage).
int readStream (void* opaque, uint8_t* buffer, int size)
{
    const int got = static_cast<GuardedFileStream*> (opaque)->read (buffer, size);
    return got > 0 ? got : AVERROR_EOF;
}

int64_t seekStream (void* opaque, int64_t offset, int whence)
{
    auto& stream = *static_cast<GuardedFileStream*> (opaque);
    if ((whence & AVSEEK_SIZE) != 0)
        return stream.getTotalLength();

    juce::int64 target = offset;
    switch (whence & ~AVSEEK_FORCE)
    {
        case SEEK_SET: break;
        case SEEK_CUR: target += stream.getPosition(); break;
        case SEEK_END: target += stream.getTotalLength(); break;
        default: return -1;
    }
    if (target < 0 || ! stream.setPosition (target))
        return -1;
    return stream.getPosition();
}

// How many 48 kHz frames an Opus packet decodes to, from its table of
// contents byte (and the frame count byte of a code 3 packet).
juce::int64 opusPacketFrames (const uint8_t* data, int size)
{
    if (data == nullptr || size < 1)
        return 0;
    const int config = data[0] >> 3;
    static const int silkFrames[] = { 480, 960, 1920, 2880 };
    const int frameSize = config < 12 ? silkFrames[config & 3]
                        : config < 16 ? 480 << (config & 1)
                                      : 120 << (config & 3);
    int frames = 1;
    switch (data[0] & 3)
    {
        case 0: frames = 1; break;
        case 1:
        case 2: frames = 2; break;
        default: frames = size >= 2 ? data[1] & 0x3f : 0; break;
    }
    return (juce::int64) frameSize * frames;
}

// The frames an Opus decoder drops at the start of the stream: the header's
// pre-skip.
juce::int64 opusPreSkip (const AVCodecParameters& parameters)
{
    if (parameters.extradata == nullptr || parameters.extradata_size < 19
        || std::memcmp (parameters.extradata, "OpusHead", 8) != 0)
        return 0;
    return parameters.extradata[10] | (parameters.extradata[11] << 8);
}

bool isDsd (AVCodecID id)
{
    return id == AV_CODEC_ID_DSD_LSBF || id == AV_CODEC_ID_DSD_MSBF
        || id == AV_CODEC_ID_DSD_LSBF_PLANAR || id == AV_CODEC_ID_DSD_MSBF_PLANAR;
}

// FFmpeg turns one-bit DSD into PCM at an eighth of its rate (352.8 kHz for
// DSD64), which few devices take and which still holds the noise DSD pushes
// above the audio band. It is brought down to 88.2 kHz (96 kHz for the
// 48 kHz family), a rate the resampler handles well.
int dsdPlaybackRate (int decodedRate)
{
    while (decodedRate > 96000 && decodedRate % 2 == 0)
        decodedRate /= 2;
    return decodedRate;
}

// Codec ids from the first audio id up to the first ADPCM one are plain PCM.
bool isPlainPcm (AVCodecID id)
{
    return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}
} // namespace

FfmpegReader::FfmpegReader (const juce::File& file)
    : DecodingReader ("FFmpeg")
{
    valid = open (file);
}

FfmpegReader::~FfmpegReader()
{
    swr_free (&converter);
    av_packet_free (&packet);
    av_frame_free (&frame);
    avcodec_free_context (&codec);
    closeInput();
}

bool FfmpegReader::openInput (const juce::File& file)
{
    // Plain PCM is only known once the container is open; until then every
    // file is read as compressed data.
    stream = std::make_unique<GuardedFileStream> (file, true);
    if (! stream->openedOk())
        return false;

    auto* buffer = static_cast<unsigned char*> (av_malloc (inputBufferSize));
    if (buffer == nullptr)
        return false;
    input = avio_alloc_context (buffer, inputBufferSize, 0, stream.get(), readStream, nullptr, seekStream);
    if (input == nullptr)
    {
        av_free (buffer);
        return false;
    }

    format = avformat_alloc_context();
    if (format == nullptr)
        return false;
    format->pb = input;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The name still lets FFmpeg weigh the extension when it guesses the format.
    return avformat_open_input (&format, file.getFullPathName().toRawUTF8(), nullptr, nullptr) >= 0;
}

bool FfmpegReader::open (const juce::File& file)
{
    initialiseLibraries();

    source = file;
    if (! file.existsAsFile())
        return false;
    if (! ApeHeader::fitsTheFile (file))
    {
        Log::debug ("decoder", "Refused a Monkey's Audio header claiming more frames than the file holds: "
                                   + file.getFullPathName());
        return false;
    }
    if (! openInput (file) || avformat_find_stream_info (format, nullptr) < 0)
        return false;

    for (unsigned int i = 0; i < format->nb_streams && streamIndex < 0; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            streamIndex = (int) i;
    if (streamIndex < 0)
        return false;
    passOverOtherStreams();

    // The decoder sizes its buffers by what the header says; a damaged one
    // is refused before it is believed. DSD is judged by its own header,
    // which also gives its exact length.
    const auto* parameters = format->streams[streamIndex]->codecpar;
    std::optional<DsdHeader> dsd;
    if (isDsd (parameters->codec_id)
        && (! (dsd = DsdHeader::read (file)).has_value() || (juce::int64) parameters->sample_rate * 8 != dsd->dsdRate))
        return false;
    const auto playbackRate = [&dsd] (int rate) { return dsd.has_value() ? dsdPlaybackRate (rate) : rate; };
    if (! AudioHeaderLimits::isPlausible (parameters->ch_layout.nb_channels, playbackRate (parameters->sample_rate)))
        return false;

    if (! openDecoder()
        || ! AudioHeaderLimits::isPlausible (codec->ch_layout.nb_channels, playbackRate (codec->sample_rate)))
        return false;

    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (frame == nullptr || packet == nullptr)
        return false;

    numChannels = (unsigned int) codec->ch_layout.nb_channels;
    sampleRate = (double) playbackRate (codec->sample_rate);
    const auto* stream = format->streams[streamIndex];
    streamStart = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // A raw Shorten stream has no time stamps, no duration and no seeking:
    // its frames are counted from the start.
    readFromStart = codec->codec_id == AV_CODEC_ID_SHORTEN;
    // A DSD stream's last block is padded; its header counts the samples.
    if (dsd.has_value())
        lengthInSamples = (juce::int64) ((long double) dsd->samplesPerChannel * sampleRate / dsd->dsdRate);
    else if (readFromStart)
        lengthInSamples = shortenFrames();
    else
        lengthInSamples = durationInFrames();
    if (codec->codec_id == AV_CODEC_ID_MUSEPACK7 || codec->codec_id == AV_CODEC_ID_MUSEPACK8)
    {
        // FFmpeg gives out the synthesis filter's delay in front of the
        // music, which Musepack's own decoder drops.
        decoderDelay = 481;
        seekByReading = true;
        if (const auto counted = MusepackLength::frames (file))
            lengthInSamples = *counted;
    }
    // Packets that decode to nothing (an ADTS stream of bare headers) make
    // no song, whatever length they add up to. The frame decoded here is
    // kept for the first read.
    if (lengthInSamples <= 0 || decodeIntoCache() != Decoded::frame)
        return false;
    firstFrameSize = cachedFrames();
    return true;
}

void FfmpegReader::passOverOtherStreams()
{
    for (unsigned int i = 0; i < format->nb_streams; ++i)
        if ((int) i != streamIndex)
            format->streams[i]->discard = AVDISCARD_ALL;
    stream->setEndAtZeroRuns (! isPlainPcm (format->streams[streamIndex]->codecpar->codec_id));
}

void FfmpegReader::closeInput()
{
    avformat_close_input (&format);
    if (input != nullptr)
        av_freep (&input->buffer);
    avio_context_free (&input);
}

bool FfmpegReader::reopenInput()
{
    closeInput();
    if (! openInput (source) || avformat_find_stream_info (format, nullptr) < 0
        || streamIndex >= (int) format->nb_streams
        || format->streams[streamIndex]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
        return false;
    passOverOtherStreams();
    return true;
}

bool FfmpegReader::openDecoder()
{
    avcodec_free_context (&codec);

    const auto* stream = format->streams[streamIndex];
    const auto* decoder = avcodec_find_decoder (stream->codecpar->codec_id);
    if (decoder == nullptr || (codec = avcodec_alloc_context3 (decoder)) == nullptr
        || avcodec_parameters_to_context (codec, stream->codecpar) < 0)
        return false;

    // Lets the decoder's trimming of encoder delay keep the time stamps right.
    codec->pkt_timebase = stream->time_base;
    return avcodec_open2 (codec, decoder, nullptr) >= 0;
}

juce::int64 FfmpegReader::durationInFrames()
{
    // A duration guessed from the bit rate (raw ADTS streams) is only an
    // estimate; counting the packets costs one pass over the file but gives
    // the length the decoder will really produce.
    if (format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return countFramesByReadingPackets();

    // Containers time Opus in milliseconds (WebM) or count the pre-skip in
    // (Ogg); the packets themselves say exactly how much they hold.
    if (format->streams[streamIndex]->codecpar->codec_id == AV_CODEC_ID_OPUS)
        return countOpusFrames();

    const auto timeBase = format->streams[streamIndex]->time_base;
    if (format->streams[streamIndex]->codecpar->codec_id == AV_CODEC_ID_VORBIS
        && (long double) timeBase.num * sampleRate / timeBase.den > 1)
        return indexVorbisPackets();

    const auto* stream = format->streams[streamIndex];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return unitsToFrames (stream->duration, stream->time_base, sampleRate);

    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return unitsToFrames (format->duration, AVRational { 1, AV_TIME_BASE }, sampleRate);

    return countFramesByReadingPackets();
}

juce::int64 FfmpegReader::countFramesByReadingPackets()
{
    juce::int64 units = 0;
    while (av_read_frame (format, packet) >= 0)
    {
        if (packet->stream_index == streamIndex && packet->duration > 0)
            units += packet->duration;
        av_packet_unref (packet);
    }

    if (! rewind())
        return 0;
    return unitsToFrames (units, format->streams[streamIndex]->time_base, sampleRate);
}

juce::int64 FfmpegReader::shortenFrames()
{
    // The WAV or AIFF header the encoder stored counts them all; without a
    // count the stream is decoded once.
    const auto header = ShortenHeader::read (source);
    if (header.has_value() && header->frames.has_value())
        return *header->frames;
    return countFramesByDecoding();
}

juce::int64 FfmpegReader::countFramesByDecoding()
{
    Log::debug ("decoder", "No length stated: counting the frames by decoding " + source.getFullPathName());
    juce::int64 frames = 0;
    bool ended = false;
    while (! ended)
    {
        const bool more = av_read_frame (format, packet) >= 0;
        if (! more)
            avcodec_send_packet (codec, nullptr);
        else if (packet->stream_index == streamIndex)
            avcodec_send_packet (codec, packet);
        av_packet_unref (packet);
        for (int received; (received = avcodec_receive_frame (codec, frame)) == 0;)
        {
            frames += frame->nb_samples;
            av_frame_unref (frame);
        }
        ended = ! more;
    }
    return reopenInput() && openDecoder() ? frames : 0;
}

juce::int64 FfmpegReader::countOpusFrames()
{
    // The decoder drops the pre-skip from the first packet, unless the
    // packet states a skip of its own, and the end that packets mark as
    // padding.
    juce::int64 frames = -opusPreSkip (*format->streams[streamIndex]->codecpar);
    bool first = true;
    while (av_read_frame (format, packet) >= 0)
    {
        if (packet->stream_index == streamIndex)
        {
            const auto packetFrames = opusPacketFrames (packet->data, packet->size);
            if (first)
                opusPacketSize = (int) packetFrames;
            frames += packetFrames;
            size_t sideSize = 0;
            const auto* skip = av_packet_get_side_data (packet, AV_PKT_DATA_SKIP_SAMPLES, &sideSize);
            if (skip != nullptr && sideSize >= 10)
            {
                const auto atStart = (juce::int64) AV_RL32 (skip), atEnd = (juce::int64) AV_RL32 (skip + 4);
                if (first)
                    frames += opusPreSkip (*format->streams[streamIndex]->codecpar);
                frames -= std::max<juce::int64> (atStart, 0) + atEnd;
            }
            first = false;
        }
        av_packet_unref (packet);
    }

    if (! rewind())
        return 0;
    // The decoder's rate is always 48 kHz.
    return unitsToFrames (std::max<juce::int64> (frames, 0), AVRational { 1, 48000 }, sampleRate);
}

juce::int64 FfmpegReader::indexVorbisPackets()
{
    // Vorbis in WebM and Matroska: packets stamped in milliseconds, of two
    // lengths. The parser tells each packet's length, so one pass gives every
    // packet its exact first frame, found again later by its stamp. The
    // decoder gives nothing for the first packet it gets, though the parser
    // counts half a block for it.
    constexpr size_t mostPackets = (size_t) 1 << 22;
    const auto* parameters = format->streams[streamIndex]->codecpar;
    auto* parser = av_vorbis_parse_init (parameters->extradata, parameters->extradata_size);
    if (parser == nullptr)
        return 0;

    packetStarts.clear();
    juce::int64 frames = 0;
    bool first = true;
    while (av_read_frame (format, packet) >= 0)
    {
        if (packet->stream_index == streamIndex)
        {
            const int parsed = av_vorbis_parse_frame (parser, packet->data, packet->size);
            const int duration = first ? 0 : parsed;
            first = false;
            if (duration > 0 && packet->pts != AV_NOPTS_VALUE && packetStarts.size() < mostPackets
                && (packetStarts.empty() || packet->pts > packetStarts.back().first))
                packetStarts.emplace_back (packet->pts, frames);
            frames += std::max (duration, 0);
        }
        av_packet_unref (packet);
    }
    av_vorbis_parse_free (&parser);

    if (! rewind())
        return 0;
    return frames;
}

bool FfmpegReader::rewind()
{
    return avformat_seek_file (format, streamIndex, INT64_MIN, streamStart, streamStart, 0) >= 0
        || av_seek_frame (format, streamIndex, streamStart, AVSEEK_FLAG_BACKWARD) >= 0;
}

bool FfmpegReader::seekTo (juce::int64 want)
{
    // A stream that cannot seek starts over, from a fresh decoder.
    if (readFromStart)
    {
        swr_free (&converter);
        if (! reopenInput() || ! openDecoder())
        {
            valid = false;
            return false;
        }
        restartCache (0, 0);
        return true;
    }

    // Lossy decoders need a few frames of history before their output matches
    // a straight run through the file, so the seek aims a little earlier and
    // the surplus is decoded into the cache and skipped. Near the start the
    // aim falls before the first packet, which makes MP4 demuxers go back to
    // the encoder's priming packet and trim it again as on opening.
    // Opus and Speex decoders take longer to settle than the others.
    const bool slowToSettle = codec->codec_id == AV_CODEC_ID_OPUS || codec->codec_id == AV_CODEC_ID_SPEEX;
    const auto preroll = (juce::int64) (sampleRate * (slowToSettle ? 0.5 : 0.1));
    const auto target = want - preroll;
    const auto* stream = format->streams[streamIndex];
    const auto timestamp = streamStart + av_rescale_q (target, AVRational { 1, (int) sampleRate }, stream->time_base);

    // FFmpeg's Ogg demuxer notes where pages began as it reads, and a seek
    // that starts from those notes can stamp a packet in the middle of a page
    // with another packet's time. A fresh one finds the page by its granule
    // position, exactly.
    if (std::strcmp (format->iformat->name, "ogg") == 0 && ! reopenInput())
    {
        valid = false;
        return false;
    }

    // Demuxers that refuse a time before the first packet get the start itself.
    const auto aim = seekByReading ? streamStart : timestamp;
    const auto clamped = std::max (aim, streamStart);
    if (avformat_seek_file (format, streamIndex, INT64_MIN, aim, aim, 0) < 0
        && (aim == clamped || avformat_seek_file (format, streamIndex, INT64_MIN, clamped, clamped, 0) < 0)
        && av_seek_frame (format, streamIndex, clamped, AVSEEK_FLAG_BACKWARD) < 0)
        return false;

    // A flushed decoder still remembers things a fresh one does not (the
    // previous window shape, for AAC), which would make the first frames
    // after a seek to the start differ from those after opening.
    swr_free (&converter);
    if (! openDecoder())
    {
        valid = false;
        return false;
    }

    // Its packets are long: the one holding the aim is found by rounding down.
    if (seekByReading)
        sendPacketHolding (streamStart + av_rescale_q_rnd (target, AVRational { 1, (int) sampleRate }, stream->time_base,
                                                           AV_ROUND_DOWN));

    restartCache (want, std::max<juce::int64> (0, target));
    return true;
}

void FfmpegReader::restartCache (juce::int64 start, juce::int64 target)
{
    draining = false;
    cache.clear();
    cacheStart = start;
    seekTarget = target;
    // From the stream's start the decoder runs as on opening.
    settledFrom = target > 0 ? start : 0;
    endOfStream = false;
    resync = true;
}

void FfmpegReader::sendPacketHolding (juce::int64 timestamp)
{
    // Packets wholly before the time are passed over undecoded; at the end
    // of the stream nothing is sent and decoding finds the end.
    while (av_read_frame (format, packet) >= 0)
    {
        const bool before = packet->stream_index != streamIndex
                         || (packet->pts != AV_NOPTS_VALUE && packet->duration > 0 && packet->pts + packet->duration <= timestamp);
        if (! before)
            avcodec_send_packet (codec, packet);
        av_packet_unref (packet);
        if (! before)
            return;
    }
}

FfmpegReader::Decoded FfmpegReader::decodeIntoCache()
{
    for (;;)
    {
        const int received = avcodec_receive_frame (codec, frame);
        if (received == 0)
        {
            const bool appended = appendToCache (*frame);
            av_frame_unref (frame);
            return appended ? Decoded::frame : Decoded::failed;
        }
        if (received == AVERROR_EOF || draining)
            return flushConverter() ? Decoded::frame : Decoded::end;

        // Any other error belongs to one broken packet: carry on with the next.
        if (av_read_frame (format, packet) < 0)
        {
            avcodec_send_packet (codec, nullptr);
            draining = true;
            continue;
        }
        if (packet->stream_index == streamIndex)
            avcodec_send_packet (codec, packet);
        av_packet_unref (packet);
    }
}

juce::int64 FfmpegReader::framePosition (const AVFrame& decoded) const
{
    const auto timestamp = decoded.pts != AV_NOPTS_VALUE ? decoded.pts : decoded.best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE || readFromStart)
        return seekTarget;

    if (! packetStarts.empty())
    {
        const auto found = std::lower_bound (packetStarts.begin(), packetStarts.end(), timestamp,
                                             [] (const auto& entry, juce::int64 stamp) { return entry.first < stamp; });
        if (found != packetStarts.end() && found->first == timestamp)
            return found->second;
    }

    const auto timeBase = format->streams[streamIndex]->time_base;
    const auto framesPerTick = (long double) timeBase.num * sampleRate / timeBase.den;
    const auto position = (long double) (timestamp - streamStart) * framesPerTick;

    // Opus in WebM and Matroska: packets stamped in milliseconds, of one
    // length each, and a fresh decoder drops the pre-skip from the first
    // packet it gets, moving that frame's stamp by a rounded amount. The
    // frame's end does not move: snapped to the packet grid (which starts at
    // the stream's start, pre-skip included) it is exact.
    if (codec->codec_id == AV_CODEC_ID_OPUS && framesPerTick > 1 && opusPacketSize > 0
        && framesPerTick < opusPacketSize / 2)
    {
        const auto end = position + decoded.nb_samples;
        return (juce::int64) std::nearbyint (end / opusPacketSize) * opusPacketSize - decoded.nb_samples
             - opusPreSkip (*format->streams[streamIndex]->codecpar);
    }

    // Time stamps in milliseconds (ASF, Matroska) miss a frame's true start
    // by up to a tick, which would shift everything after a seek against a
    // straight read. Codecs with fixed frames put every frame on a grid, so
    // the position snaps to it. WMA decoders do not state their frame length,
    // but every frame of a stream has the same one.
    // FLAC in Matroska keeps the block size it began with, and AC-3 frames
    // are all alike: the first frame decoded on opening tells the size.
    const bool wma = codec->codec_id == AV_CODEC_ID_WMAV1 || codec->codec_id == AV_CODEC_ID_WMAV2;
    const bool dolby = codec->codec_id == AV_CODEC_ID_AC3 || codec->codec_id == AV_CODEC_ID_EAC3;
    const bool fixedFlac = (codec->codec_id == AV_CODEC_ID_FLAC || dolby) && firstFrameSize > 0;
    const int frameSize = codec->frame_size > 0 ? codec->frame_size
                        : wma ? decoded.nb_samples
                        : fixedFlac ? firstFrameSize : 0;
    if (framesPerTick > 1 && frameSize > 0 && framesPerTick < frameSize / 2)
        return (juce::int64) std::nearbyint (position / frameSize) * frameSize;

    // A raw AC-3 or E-AC-3 stream has no time stamps: after a seek its
    // demuxer guesses them from the bit rate. Every frame is the same length
    // and the stream starts on a frame, so the guess snaps to that grid.
    const bool rawDolby = dolby && (format->iformat->flags & AVFMT_GENERIC_INDEX) != 0 && frameSize > 0;
    if (rawDolby)
        return (juce::int64) std::nearbyint (position / frameSize) * frameSize;

    // nearbyint rounds halves to even.
    return (juce::int64) std::nearbyint (position);
}

bool FfmpegReader::configureConverter (const AVFrame& decoded)
{
    const int inputRate = decoded.sample_rate > 0 ? decoded.sample_rate : (int) sampleRate;
    if (converter != nullptr && decoded.format == converterInputFormat && inputRate == converterInputRate
        && decoded.ch_layout.nb_channels == converterInputChannels)
        return true;

    swr_free (&converter);
    converterInputFormat = -1;

    if (decoded.ch_layout.nb_channels <= 0)
        return false;

    AVChannelLayout from {}, to {};
    if (decoded.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default (&from, decoded.ch_layout.nb_channels);
    else if (av_channel_layout_copy (&from, &decoded.ch_layout) < 0)
        return false;

    // Frames in the stream's own channel count are only converted to float;
    // a stream that changes its layout midway is mixed to the count it began with.
    if (from.nb_channels == (int) numChannels)
        av_channel_layout_copy (&to, &from);
    else
        av_channel_layout_default (&to, (int) numChannels);

    bool ok = swr_alloc_set_opts2 (&converter, &to, AV_SAMPLE_FMT_FLT, (int) sampleRate,
                                   &from, (AVSampleFormat) decoded.format, inputRate, 0, nullptr) >= 0;
    // DSD is what gets resampled here: its noise climbs steeply from about
    // 30 kHz, so the pass band ends well below the new Nyquist frequency and
    // a longer filter makes the edge steep enough to keep that noise out.
    if (ok && inputRate != (int) sampleRate)
        ok = av_opt_set_double (converter, "cutoff", 0.75, 0) >= 0 && av_opt_set_int (converter, "filter_size", 64, 0) >= 0;
    ok = ok && swr_init (converter) >= 0;
    av_channel_layout_uninit (&from);
    av_channel_layout_uninit (&to);

    if (! ok)
    {
        swr_free (&converter);
        return false;
    }

    converterInputFormat = decoded.format;
    converterInputRate = inputRate;
    converterInputChannels = decoded.ch_layout.nb_channels;
    return true;
}

bool FfmpegReader::appendToCache (const AVFrame& decoded)
{
    if (! configureConverter (decoded))
        return false;

    const auto channels = (size_t) numChannels;
    const auto rate = (juce::int64) sampleRate;

    if (resync)
    {
        cache.clear();
        cacheStart = framePosition (decoded) - decoderDelay;
        resync = false;
    }
    else if (cachedFrames() > 2 * rate)
    {
        const auto dropped = cachedFrames() - rate;
        cache.erase (cache.begin(), cache.begin() + (std::ptrdiff_t) ((size_t) dropped * channels));
        cacheStart += dropped;
    }

    const int capacity = swr_get_out_samples (converter, decoded.nb_samples);
    if (capacity <= 0)
        return true;

    const auto used = cache.size();
    cache.resize (used + (size_t) capacity * channels);
    auto* out = reinterpret_cast<uint8_t*> (cache.data() + used);
    const int converted = swr_convert (converter, &out, capacity,
                                       const_cast<const uint8_t**> (decoded.extended_data), decoded.nb_samples);
    cache.resize (used + (size_t) std::max (converted, 0) * channels);
    return converted >= 0;
}

bool FfmpegReader::flushConverter()
{
    // A resampler holds back the last few frames until it is told the input has ended.
    if (converter == nullptr || converterInputRate == (int) sampleRate || swr_get_delay (converter, (int64_t) sampleRate) <= 0)
        return false;

    const int capacity = swr_get_out_samples (converter, 0);
    if (capacity <= 0)
        return false;
    const auto used = cache.size();
    cache.resize (used + (size_t) capacity * numChannels);
    auto* out = reinterpret_cast<uint8_t*> (cache.data() + used);
    const int flushed = swr_convert (converter, &out, capacity, nullptr, 0);
    cache.resize (used + (size_t) std::max (flushed, 0) * numChannels);
    return flushed > 0;
}

int FfmpegReader::decodeFrames (int* const* destChannels, int numDestChannels, int destOffset,
                                juce::int64 start, int count)
{
    const auto end = lengthInSamples;
    const auto channels = (int) numChannels;
    const auto forwardReach = 2 * (juce::int64) sampleRate;
    bool seekedForThisRequest = false;
    int done = 0;

    while (done < count)
    {
        const auto want = start + done;
        if (want < 0 || want >= end)
            break;

        const auto cached = cachedFrames();
        if (want >= std::max (cacheStart, settledFrom) && want < cacheStart + cached)
        {
            const auto n = (int) std::min ({ (juce::int64) (count - done), cacheStart + cached - want, end - want });
            writeInterleavedFrames (destChannels, numDestChannels, destOffset + done,
                                    cache.data() + (size_t) (want - cacheStart) * (size_t) channels, channels, n);
            done += n;
            continue;
        }

        if (seekedForThisRequest)
        {
            // One seek per request: where it landed is where it landed, and
            // seeking again would land there again. Frames before that point
            // are silence; frames after it are reached by decoding forward.
            if (want < cacheStart && ! resync)
            {
                const auto n = (int) std::min ((juce::int64) (count - done), cacheStart - want);
                clearFrames (destChannels, numDestChannels, destOffset + done, n);
                done += n;
                continue;
            }
        }
        else if (endOfStream || want < std::max (cacheStart, settledFrom)
                 || (want > cacheStart + cached + forwardReach && ! readFromStart))
        {
            if (! seekTo (want))
                break;
            seekedForThisRequest = true;
        }

        const auto decoded = decodeIntoCache();
        if (decoded == Decoded::end)
            endOfStream = true;
        if (decoded != Decoded::frame)
            break;
    }

    return done;
}
} // namespace zelvo

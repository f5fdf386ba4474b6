/*
 * Reads tags, audio format, duration, bit rate and attached pictures through libavformat, opening
 * each file under a deadline that the demuxer polls through its interrupt callback. openInput
 * returns an owning pointer that closes the input when it goes out of scope. read finds the first
 * audio stream and probes further only when the header leaves its rate or channel count unknown.
 * It then fills a copy of the tags, which replaces the caller's only on success. picture reopens
 * the file and copies out the first acceptable attached picture, while isRiff64 looks only at the
 * first four bytes.
 */
#include "metadata/ContainerTags.h"

#include "metadata/AudioHeaderLimits.h"
#include "metadata/ImageMimeType.h"
#include "metadata/FilePictures.h"
#include "metadata/ShortenHeader.h"

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <chrono>
#include <cmath>
#include <memory>

namespace zelvo
{
namespace
{
constexpr auto longestOpen = std::chrono::seconds (5);

struct Deadline
{
    std::chrono::steady_clock::time_point end;
};

// Interrupt callback: opaque is the Deadline given to openInput, so that Deadline must outlive
// every call on the context; a nonzero result makes libavformat abort the blocking operation.
int pastDeadline (void* opaque)
{
    return std::chrono::steady_clock::now() > static_cast<Deadline*> (opaque)->end ? 1 : 0;
}

struct CloseInput
{
    void operator() (AVFormatContext* context) const { avformat_close_input (&context); }
};
using Input = std::unique_ptr<AVFormatContext, CloseInput>;

// Opens the container and reads its header (where tags and the stream's
// format live), within the deadline.
Input openInput (const juce::File& file, Deadline& deadline)
{
    if (! file.existsAsFile())
        return nullptr;

    // Sets libavformat's log level for the whole process, not only for this call.
    av_log_set_level (AV_LOG_QUIET);
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr)
        return nullptr;
    context->interrupt_callback = { pastDeadline, &deadline };
    AVDictionary* options = nullptr;
    // Caps the bytes probed to detect the format at 1 MiB; the dictionary is freed whether or not
    // the open succeeded.
    av_dict_set (&options, "probesize", "1048576", 0);
    const int opened = avformat_open_input (&context, file.getFullPathName().toRawUTF8(), nullptr, &options);
    av_dict_free (&options);
    // On failure avformat_open_input frees the context and nulls the pointer, so nothing is left
    // to close.
    if (opened < 0)
        return nullptr;
    return Input (context);
}

int audioStreamOf (AVFormatContext& context)
{
    for (unsigned int i = 0; i < context.nb_streams; ++i)
        if (context.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return (int) i;
    return -1;
}

// File-level tags are checked before the stream's; the first value that is non-empty after
// trimming wins, and av_dict_get matches keys ignoring case.
juce::String textOf (AVFormatContext& context, const AVStream& stream, const char* key)
{
    // Matroska keeps a track's tags with the track, others with the file.
    for (auto* dictionary : { context.metadata, stream.metadata })
        if (const auto* entry = av_dict_get (dictionary, key, nullptr, 0); entry != nullptr && entry->value != nullptr)
            if (auto value = juce::String::fromUTF8 (entry->value).trim(); value.isNotEmpty())
                return value;
    return {};
}

// The number before any slash, so "3/12" gives 3; text without a leading number, or with a
// negative one, gives 0.
int leadingNumber (const juce::String& text)
{
    return juce::jmax (0, text.upToFirstOccurrenceOf ("/", false, false).trim().getIntValue());
}
} // namespace

bool ContainerTags::read (const juce::File& file, SongTags& tags)
{
    Deadline deadline { std::chrono::steady_clock::now() + longestOpen };
    auto input = openInput (file, deadline);
    if (input == nullptr)
        return false;

    int index = audioStreamOf (*input);
    const auto* parameters = index >= 0 ? input->streams[index]->codecpar : nullptr;
    // Streams whose header leaves the format open are looked at further.
    if (parameters == nullptr || parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0)
    {
        // avformat_find_stream_info reads and decodes packets to fill in missing parameters, so it
        // runs only when needed; the audio stream is looked up again because probing can add
        // streams.
        if (avformat_find_stream_info (input.get(), nullptr) < 0)
            return false;
        index = audioStreamOf (*input);
        if (index < 0)
            return false;
        parameters = input->streams[index]->codecpar;
    }

    const int channels = parameters->ch_layout.nb_channels;
    const int rate = parameters->sample_rate;
    if (! AudioHeaderLimits::isPlausible (channels, (double) rate))
        return false;

    SongTags read = tags;
    const auto& stream = *input->streams[index];
    read.title = textOf (*input, stream, "title");
    read.artist = textOf (*input, stream, "artist");
    read.albumArtist = textOf (*input, stream, "album_artist");
    read.album = textOf (*input, stream, "album");
    read.genre = textOf (*input, stream, "genre");
    read.composer = textOf (*input, stream, "composer");
    read.comment = textOf (*input, stream, "comment");
    auto date = textOf (*input, stream, "date");
    if (date.isEmpty())
        date = textOf (*input, stream, "year");
    // Only the first four characters count, so text like "YYYY-MM-DD" keeps the year and
    // unparsable text gives 0.
    read.year = juce::jmax (0, date.substring (0, 4).getIntValue());
    read.trackNo = leadingNumber (textOf (*input, stream, "track"));
    read.discNo = leadingNumber (textOf (*input, stream, "disc"));

    read.sampleRate = rate;
    read.channels = channels;
    double seconds = 0.0;
    // The stream's length in its own time base comes first, e.g. 441000 ticks at 1/44100 give 10
    // s. Then the container's length in AV_TIME_BASE units is used, then for Shorten only the
    // frame count from the stored header.
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        seconds = (double) stream.duration * av_q2d (stream.time_base);
    else if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        seconds = (double) input->duration / AV_TIME_BASE;
    else if (parameters->codec_id == AV_CODEC_ID_SHORTEN)
    {
        // A raw stream whose length only the stored WAV header tells; a
        // guess otherwise, which the first full decode puts right.
        if (const auto header = ShortenHeader::read (file); header.has_value() && header->sampleRate == rate)
            seconds = (double) header->framesOrEstimate (file.getSize()) / rate;
    }
    read.duration = std::min (seconds, AudioHeaderLimits::maxSeconds (file.getSize(), AudioHeaderLimits::compressedLowestBitRate));
    // The stream's bit rate comes before the container's, in bits per second rounded to kbit/s
    // (320000 gives 320). With neither, it is file size over duration, so 8,000,000 bytes over 200
    // s also give 320.
    const auto bitRate = parameters->bit_rate > 0 ? parameters->bit_rate : input->bit_rate;
    read.bitrate = bitRate > 0 ? (int) std::lround ((double) bitRate / 1000.0)
                               : (read.duration > 0 ? (int) std::lround ((double) file.getSize() * 8.0 / read.duration / 1000.0) : 0);

    read.hasPicture = false;
    // The same size test as in picture applies, so a picture too large to be returned does not set
    // hasPicture.
    for (unsigned int i = 0; i < input->nb_streams; ++i)
        if ((input->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0
            && input->streams[i]->attached_pic.size > 0
            && (size_t) input->streams[i]->attached_pic.size <= FilePictures::largestPicture)
            read.hasPicture = true;

    tags = read;
    return true;
}

std::optional<EmbeddedPicture> ContainerTags::picture (const juce::File& file)
{
    Deadline deadline { std::chrono::steady_clock::now() + longestOpen };
    auto input = openInput (file, deadline);
    if (input == nullptr)
        return std::nullopt;

    for (unsigned int i = 0; i < input->nb_streams; ++i)
    {
        const auto& stream = *input->streams[i];
        if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 || stream.attached_pic.size <= 0
            || (size_t) stream.attached_pic.size > FilePictures::largestPicture)
            continue;
        EmbeddedPicture picture;
        // Copied because attached_pic belongs to the context that input frees on return; the MIME
        // type is judged from the bytes.
        picture.data.append (stream.attached_pic.data, (size_t) stream.attached_pic.size);
        picture.mimeType = ImageMimeType::of (picture.data);
        return picture;
    }
    return std::nullopt;
}

bool ContainerTags::isRiff64 (const juce::File& file)
{
    // False when the file cannot be opened or holds fewer than four bytes.
    juce::FileInputStream in (file);
    char head[4] = {};
    return in.openedOk() && in.read (head, 4) == 4
        && (std::memcmp (head, "RF64", 4) == 0 || std::memcmp (head, "BW64", 4) == 0);
}
} // namespace zelvo

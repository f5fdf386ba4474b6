#include "decode/FlacReader.h"

#include "decode/GuardedFileStream.h"
#include "metadata/AudioHeaderLimits.h"
#include "metadata/FlacStreamEnd.h"
#include "metadata/OggStreamEnd.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>

namespace zelvo
{
namespace
{
FlacReader& readerOf (void* data) { return *static_cast<FlacReader*> (data); }

// libFLAC reads the file through these, so that every read passes the
// stream's guards (a stop request, a long run of garbage).
FLAC__StreamDecoderReadStatus readStream (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& in = readerOf (data).input();
    const int got = *bytes > 0 ? in.read (buffer, (int) std::min<size_t> (*bytes, 1 << 20)) : 0;
    *bytes = (size_t) std::max (got, 0);
    return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderSeekStatus seekStream (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    auto& in = readerOf (data).input();
    return offset <= (FLAC__uint64) in.getTotalLength() && in.setPosition ((juce::int64) offset)
             ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
             : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

FLAC__StreamDecoderTellStatus tellStream (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    *offset = (FLAC__uint64) readerOf (data).input().getPosition();
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus lengthOfStream (const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
{
    *length = (FLAC__uint64) readerOf (data).input().getTotalLength();
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool streamEnded (const FLAC__StreamDecoder*, void* data)
{
    return readerOf (data).input().isExhausted();
}

FLAC__StreamDecoderWriteStatus takeBlock (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* data)
{
    // libFLAC states every frame's place as a sample number, and after a
    // seek hands out the frame cut to begin at the sample asked for.
    readerOf (data).takeBlock (buffer, (juce::int64) frame->header.number.sample_number, (int) frame->header.channels,
                               (int) frame->header.bits_per_sample, (int) frame->header.blocksize);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    const auto& info = metadata->data.stream_info;
    readerOf (data).takeStreamInfo (info.channels, info.sample_rate, info.bits_per_sample, (juce::int64) info.total_samples);
}

// A damaged frame is skipped: libFLAC finds the next one by itself.
void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
} // namespace

struct FlacReader::Decoder
{
    Decoder() : decoder (FLAC__stream_decoder_new()) {}
    ~Decoder()
    {
        if (decoder != nullptr)
        {
            FLAC__stream_decoder_finish (decoder);
            FLAC__stream_decoder_delete (decoder);
        }
    }

    FLAC__StreamDecoder* const decoder;
};

FlacReader::FlacReader (const juce::File& file, Container container)
    : DecodingReader (container == Container::ogg ? "Ogg FLAC" : "FLAC file")
{
    valid = open (file, container);
}

FlacReader::~FlacReader() = default;

bool FlacReader::open (const juce::File& file, Container container)
{
    stream = std::make_unique<GuardedFileStream> (file, true);
    flac = std::make_unique<Decoder>();
    auto* decoder = flac->decoder;
    if (! stream->openedOk() || decoder == nullptr)
        return false;

    const auto init = container == Container::ogg ? FLAC__stream_decoder_init_ogg_stream : FLAC__stream_decoder_init_stream;
    if (init (decoder, readStream, seekStream, tellStream, lengthOfStream, streamEnded, ::zelvo::takeBlock, takeMetadata,
              noteError, this)
            != FLAC__STREAM_DECODER_INIT_STATUS_OK
        || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder) || streamBits == 0)
        return false;

    if (lengthInSamples <= 0)
        lengthInSamples = (container == Container::ogg ? OggStreamEnd::lastGranule (file) : FlacStreamEnd::totalFrames (file))
                              .value_or (0);
    if (lengthInSamples <= 0)
        return false;

    return true;
}

void FlacReader::takeStreamInfo (unsigned int channels, unsigned int rate, unsigned int bits, juce::int64 totalFrames)
{
    // Only the first STREAMINFO counts, and only one a music file could have.
    if (streamBits != 0 || ! AudioHeaderLimits::isPlausible ((int) channels, (double) rate) || bits < 4 || bits > 32)
        return;
    numChannels = channels;
    sampleRate = rate;
    streamBits = bits;
    bitsPerSample = bits;
    usesFloatingPointData = false;
    lengthInSamples = totalFrames;
}

void FlacReader::takeBlock (const int* const* channels, juce::int64 firstFrame, int channelCount, int bits, int frames)
{
    position = firstFrame;
    const auto count = (size_t) numChannels;
    // A frame whose header disagrees with the stream's (a damaged one that
    // passed its CRC) keeps its place in time as silence.
    block.assign ((size_t) std::max (frames, 0) * count, 0);
    if (channelCount != (int) numChannels || bits != (int) streamBits)
        return;
    // Left-justified in 32 bits, as JUCE's integer readers give them.
    const int shift = 32 - bits;
    for (int i = 0; i < frames; ++i)
        for (size_t c = 0; c < count; ++c)
            block[(size_t) i * count + c] = (int) ((juce::uint32) channels[c][i] << shift);
}

void FlacReader::writeBlock (int* const* destChannels, int numDestChannels, int destOffset, int from, int count) const
{
    // A mono stream fills every channel asked for, as the other readers do.
    const auto channels = (int) numChannels;
    for (int d = 0; d < numDestChannels; ++d)
        if (auto* dest = destChannels[d])
        {
            const auto* source = block.data() + (size_t) from * (size_t) channels + (size_t) std::min (d, channels - 1);
            for (int i = 0; i < count; ++i)
                dest[destOffset + i] = source[(size_t) i * (size_t) channels];
        }
}

bool FlacReader::decodeNextBlock()
{
    // A damaged frame is skipped by libFLAC, which then decodes the next.
    block.clear();
    return FLAC__stream_decoder_process_single (flac->decoder)
        && FLAC__stream_decoder_get_state (flac->decoder) != FLAC__STREAM_DECODER_END_OF_STREAM && ! block.empty();
}

int FlacReader::decodeFrames (int* const* destChannels, int numDestChannels, int destOffset,
                                 juce::int64 start, int count)
{
    const auto channels = (int) numChannels;
    bool seeked = false;
    int done = 0;
    while (done < count)
    {
        const auto want = start + done;
        const auto blockFrames = (juce::int64) block.size() / channels;
        if (want >= position && want < position + blockFrames)
        {
            const auto offset = want - position;
            const auto n = (int) std::min ((juce::int64) (count - done), blockFrames - offset);
            writeBlock (destChannels, numDestChannels, destOffset + done, (int) offset, n);
            done += n;
            continue;
        }

        if (blockFrames > 0 && want == position + blockFrames)
        {
            if (! decodeNextBlock())
                break;
            continue;
        }

        // One seek per request: a stream whose frames are not where they
        // say they are would otherwise be sought through for ever.
        if (seeked)
            break;
        seeked = true;
        block.clear();
        if (! FLAC__stream_decoder_seek_absolute (flac->decoder, (FLAC__uint64) want) || block.empty())
        {
            FLAC__stream_decoder_flush (flac->decoder);
            block.clear();
            break;
        }
    }
    return done;
}
} // namespace zelvo

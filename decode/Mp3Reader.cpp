#include "decode/Mp3Reader.h"

#include "decode/GuardedFileStream.h"
#include "decode/ReaderChannels.h"
#include "metadata/AudioHeaderLimits.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace zelvo
{
namespace
{
void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once (once, [] { mpg123_init(); });
}

// libmpg123 hunts for frame sync through whatever it is given, and now and
// then finds a plausible header inside another format's data (an Ogg page, a
// FLAC frame) and "decodes" a frame of noise. Files that open with another
// container's signature are therefore left to the general decoder.
bool startsLikeAnotherContainer (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    juce::uint8 head[16] = {};
    if (in.read (head, sizeof (head)) < (int) sizeof (head))
        return false;

    // An ID3v2 tag may stand in front of anything; look behind it.
    if (std::memcmp (head, "ID3", 3) == 0)
    {
        const juce::int64 size = ((juce::int64) (head[6] & 0x7f) << 21) | ((head[7] & 0x7f) << 14)
                               | ((head[8] & 0x7f) << 7) | (head[9] & 0x7f);
        const juce::int64 footer = (head[5] & 0x10) != 0 ? 10 : 0;
        std::memset (head, 0, sizeof (head));
        if (! in.setPosition (10 + size + footer) || in.read (head, sizeof (head)) < (int) sizeof (head))
            return false;
    }

    static const char* const signatures[] = { "OggS", "fLaC", "RIFF", "RIFX", "RF64", "FORM",
                                              "MAC ", "wvpk", "caff", "TTA1", "MPCK", ".snd" };
    for (auto* s : signatures)
        if (std::memcmp (head, s, 4) == 0)
            return true;

    static const juce::uint8 asf[] = { 0x30, 0x26, 0xb2, 0x75, 0x8e, 0x66, 0xcf, 0x11 };
    static const juce::uint8 matroska[] = { 0x1a, 0x45, 0xdf, 0xa3 };
    return std::memcmp (head + 4, "ftyp", 4) == 0
        || std::memcmp (head, asf, sizeof (asf)) == 0
        || std::memcmp (head, matroska, sizeof (matroska)) == 0;
}
// libmpg123 reads through these, so that every read it makes passes the
// stream's guards (a stop request, a long run of garbage).
mpg123_ssize_t readStream (void* handle, void* buffer, size_t bytes)
{
    auto& stream = *static_cast<GuardedFileStream*> (handle);
    return stream.read (buffer, (int) std::min<size_t> (bytes, 1 << 24));
}

off_t seekStream (void* handle, off_t offset, int whence)
{
    auto& stream = *static_cast<GuardedFileStream*> (handle);
    juce::int64 target = offset;
    if (whence == SEEK_CUR)
        target += stream.getPosition();
    else if (whence == SEEK_END)
        target += stream.getTotalLength();
    else if (whence != SEEK_SET)
        return -1;
    if (target < 0 || ! stream.setPosition (target))
        return -1;
    return (off_t) stream.getPosition();
}
} // namespace

Mp3Reader::Mp3Reader (const juce::File& file)
    : DecodingReader ("MP3")
{
    valid = open (file);
}

Mp3Reader::~Mp3Reader()
{
    if (decoder != nullptr)
    {
        mpg123_close (decoder);
        mpg123_delete (decoder);
    }
}

bool Mp3Reader::open (const juce::File& file)
{
    if (! file.existsAsFile() || startsLikeAnotherContainer (file))
        return false;

    initialiseLibrary();

    int error = MPG123_OK;
    decoder = mpg123_new (nullptr, &error);
    if (decoder == nullptr)
        return false;

    mpg123_param (decoder, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // A negative size lets the index grow to hold every frame, which is what
    // makes seeks land on the exact frame instead of an estimate.
    mpg123_param (decoder, MPG123_INDEX_SIZE, -1000, 0.0);
    // A damaged stretch longer than the default 1 KiB would otherwise end the
    // song there, for the length scan as much as for playback.
    mpg123_param (decoder, MPG123_RESYNC_LIMIT, -1, 0.0);
    // Only float output at the stream's own rate: no resampling by the decoder.
    mpg123_format_none (decoder);
    const long* rates = nullptr;
    size_t numRates = 0;
    mpg123_rates (&rates, &numRates);
    for (size_t i = 0; i < numRates; ++i)
        mpg123_format (decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    stream = std::make_unique<GuardedFileStream> (file, true);
    if (! stream->openedOk()
        || mpg123_replace_reader_handle (decoder, readStream, seekStream, nullptr) != MPG123_OK
        || mpg123_open_handle (decoder, stream.get()) != MPG123_OK)
        return false;

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat (decoder, &rate, &channels, &encoding) != MPG123_OK
        || encoding != MPG123_ENC_FLOAT_32 || channels > 2 || ! AudioHeaderLimits::isPlausible (channels, (double) rate))
        return false;

    if (mpg123_scan (decoder) != MPG123_OK)
        return false;

    const auto length = (juce::int64) mpg123_length (decoder);
    if (length <= 0 || mpg123_seek (decoder, 0, SEEK_SET) < 0)
        return false;

    numChannels = (unsigned int) channels;
    sampleRate = (double) rate;
    lengthInSamples = length;
    position = 0;
    return true;
}

bool Mp3Reader::seekTo (juce::int64 frame)
{
    if (mpg123_seek (decoder, (off_t) frame, SEEK_SET) < 0)
    {
        position = -1;
        return false;
    }
    position = frame;
    return true;
}

int Mp3Reader::decodeFrames (int* const* destChannels, int numDestChannels, int destOffset,
                             juce::int64 start, int count)
{
    int done = 0;

    if (start == position || seekTo (start))
    {
        const int channels = (int) numChannels;
        const size_t bytesPerFrame = sizeof (float) * (size_t) channels;
        scratch.resize ((size_t) channels * framesPerDecode);

        while (done < count)
        {
            const int wanted = (int) std::min<juce::int64> (framesPerDecode, count - done);
            size_t bytes = 0;
            const int result = mpg123_read (decoder, scratch.data(), (size_t) wanted * bytesPerFrame, &bytes);
            const int got = (int) (bytes / bytesPerFrame);

            writeInterleavedFrames (destChannels, numDestChannels, destOffset + done,
                                    scratch.data(), channels, got);
            done += got;
            position += got;

            if (got < wanted)
            {
                // A stream that ends early or breaks: the rest of this request
                // is silence, and the next one starts with a fresh seek.
                if (result != MPG123_DONE)
                    position = -1;
                break;
            }
        }
    }

    return done;
}
} // namespace zelvo

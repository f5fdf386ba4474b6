/*
 * Checks that the MP3 and FFmpeg readers fill a destination with more channels than the file by
 * repeating the file's last channel into the extra ones, and that a null destination channel is
 * passed over. Each case encodes the shared source as mono or stereo with its own codec options,
 * opens it with its reader and reads it start to end as a reference. The tests then read a stretch
 * in mid-file through readSamples and compare it with that reference.
 */
#include "DecoderFixtures.h"

#include "decode/FfmpegReader.h"
#include "decode/Mp3Reader.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelvo
{
namespace
{
using test::DecoderFixtures;

// A read after a seek may differ from a straight read in the last bit of a
// float (the decoders' filter state is rebuilt in a different order), never
// by anything near a 16-bit step.
constexpr float sameSample = 1e-6f;

// One encoded file: the label names the test instance, the options go to the encoder, and open
// builds the reader under test.
struct OwnReaderCase
{
    const char* label;
    const char* fileName;
    std::vector<std::string> ffmpegOptions;
    int channels;
    std::function<std::unique_ptr<juce::AudioFormatReader> (const juce::File&)> open;
};

std::ostream& operator<< (std::ostream& out, const OwnReaderCase& c) { return out << c.label; }

// A reader that is not valid is flagged but still returned, so the fixture's own checks run on it
// too.
template <typename Reader>
std::unique_ptr<juce::AudioFormatReader> openValid (const juce::File& file)
{
    auto reader = std::make_unique<Reader> (file);
    EXPECT_TRUE (reader->isValid());
    return reader;
}

const OwnReaderCase ownReaderCases[] = {
    { "monoMp3", "mono.mp3", { "-c:a", "libmp3lame", "-b:a", "128k" }, 1, openValid<Mp3Reader> },
    { "stereoMp3", "song.mp3", { "-c:a", "libmp3lame", "-b:a", "256k" }, 2, openValid<Mp3Reader> },
    { "monoM4a", "mono.m4a", { "-c:a", "aac", "-b:a", "128k" }, 1, openValid<FfmpegReader> },
    { "stereoM4a", "song.m4a", { "-c:a", "aac", "-b:a", "256k" }, 2, openValid<FfmpegReader> },
};

class OwnReaderChannels : public ::testing::TestWithParam<OwnReaderCase>
{
protected:
    void SetUp() override
    {
        const auto& c = GetParam();
        const auto file = DecoderFixtures::get().encode (c.fileName, c.ffmpegOptions, c.channels);
        ASSERT_TRUE (file.existsAsFile());
        reader = c.open (file);
        ASSERT_EQ (reader->numChannels, (unsigned int) c.channels);
        // The reference is the whole file read in order, so the tests' reads from frames 50000 and
        // 70000 are seeks compared against a straight read.
        reference = test::readSequentially (*reader);
    }

    // Calls readSamples directly, as JUCE's wrappers never pass it more
    // channels than the file has; `offset` frames at the front must stay as
    // they were.
    void readInto (juce::AudioBuffer<float>& dest, std::initializer_list<bool> present, int offset,
                   juce::int64 start, int frames)
    {
        // Null entries take no buffer channel: { false, true } on a one-channel buffer writes
        // source channel 1's samples into buffer channel 0. Float samples travel through the int
        // pointers readSamples takes.
        std::vector<int*> channels;
        int k = 0;
        for (const bool p : present)
            channels.push_back (p ? reinterpret_cast<int*> (dest.getWritePointer (k++)) : nullptr);
        EXPECT_TRUE (reader->readSamples (channels.data(), (int) channels.size(), offset, start, frames));
    }

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> reference;
};

TEST_P (OwnReaderChannels, EveryDestinationChannelGetsASourceChannel)
{
    const int offset = 10, frames = 3000;
    const juce::int64 start = 50000;
    juce::AudioBuffer<float> dest (3, offset + frames);
    dest.clear();
    for (int c = 0; c < 3; ++c)
        juce::FloatVectorOperations::fill (dest.getWritePointer (c), 7.0f, offset);

    readInto (dest, { true, true, true }, offset, start, frames);

    // Destination c takes source min(c, last): a mono file gives sources 0, 0, 0; a stereo file
    // gives 0, 1, 1.
    const int last = GetParam().channels - 1;
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ (dest.getSample (c, offset - 1), 7.0f) << "frames before the offset are left alone";
        const int source = std::min (c, last);
        for (int i = 0; i < frames; ++i)
            ASSERT_NEAR (dest.getSample (c, offset + i), reference.getSample (source, (int) start + i), sameSample)
                << "destination " << c << " frame " << i;
    }

    // The mono file really is the signal, not just the same numbers twice.
    if (GetParam().channels == 1)
    {
        EXPECT_GT (test::correlation (reference, DecoderFixtures::get().source (1), 0, 0), 0.995);
        // Channels 0 and 1 must match exactly over the whole buffer, the 7.0 frames before the
        // offset included.
        EXPECT_TRUE (std::equal (dest.getReadPointer (0), dest.getReadPointer (0) + offset + frames, dest.getReadPointer (1)));
    }
}

TEST_P (OwnReaderChannels, NullDestinationChannelsAreSkipped)
{
    const int frames = 2000;
    const juce::int64 start = 70000;
    juce::AudioBuffer<float> dest (1, frames);
    dest.clear();

    readInto (dest, { false, true }, 0, start, frames);

    // Destination slot 1 maps to source 1 for stereo and to source 0 for mono; here the match must
    // be exact, not just within sameSample.
    const int source = std::min (1, GetParam().channels - 1);
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ (dest.getSample (0, i), reference.getSample (source, (int) start + i)) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, OwnReaderChannels, ::testing::ValuesIn (ownReaderCases),
                          [] (const ::testing::TestParamInfo<OwnReaderCase>& p) { return std::string (p.param.label); });
} // namespace
} // namespace zelvo

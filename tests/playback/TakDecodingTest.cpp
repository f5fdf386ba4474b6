#include "DecoderFixtures.h"

#include "decode/AudioReaderFactory.h"
#include "support/Subprocess.h"
#include "support/TakWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Chirps on both channels, so that every sample differs from its neighbours
// and a frame out of place shows.
juce::AudioBuffer<float> chirps (int channels, int length, int rate)
{
    juce::AudioBuffer<float> audio (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            const double t = (double) i / rate;
            const double from = c == 0 ? 150.0 : 4000.0, to = c == 0 ? 6000.0 : 300.0;
            const double phase = juce::MathConstants<double>::twoPi * (from * t + (to - from) * t * t / 4.0);
            audio.setSample (c, i, (float) std::lround (0.6 * std::sin (phase) * 32767.0) / 32768.0f);
        }
    return audio;
}

struct WriterCase
{
    const char* label;
    int channels;
    int rate;
    int length;
    int frameSizeCode;
};

std::ostream& operator<< (std::ostream& out, const WriterCase& c) { return out << c.label; }

const WriterCase writerCases[] = {
    { "stereo44k", 2, 44100, 44100 + 1234, 0 },
    { "mono44k", 1, 44100, 44100 + 1234, 0 },
    { "stereo48k", 2, 48000, 48000 + 777, 1 },
    // The last frame too short to be coded: its samples are stored as they are.
    { "lastFrameOfFiveSamples", 2, 44100, 3 * 4134 + 5, 0 },
    { "oneShortFrame", 1, 48000, 300, 0 },
};

class TakWriter : public ::testing::TestWithParam<WriterCase>
{
protected:
    test::TempFolder temp;
};

// The writer is right if FFmpeg's own tool, checking every CRC, gives back
// exactly the samples written.
TEST_P (TakWriter, TheFfmpegToolDecodesItToTheSamplesWritten)
{
    const auto& c = GetParam();
    test::TakContent content;
    content.audio = chirps (c.channels, c.length, c.rate);
    content.sampleRate = c.rate;
    content.frameSizeCode = c.frameSizeCode;
    content.infoEvery = 3;
    const auto tak = temp.file ("song.tak");
    const auto raw = temp.file ("decoded.raw");
    ASSERT_TRUE (test::writeTak (tak, content));

    test::Subprocess ffmpeg ({ test::DecoderFixtures::findProgram ("ffmpeg"), "-nostdin", "-v", "error",
                               "-xerror", "-err_detect", "crccheck+explode", "-i", tak.getFullPathName().toStdString(),
                               "-f", "s16le", "-c:a", "pcm_s16le", raw.getFullPathName().toStdString() });
    ASSERT_EQ (ffmpeg.waitForExit (60000), 0);

    juce::MemoryBlock decoded;
    ASSERT_TRUE (raw.loadFileAsData (decoded));
    ASSERT_EQ (decoded.getSize(), (size_t) c.length * (size_t) c.channels * 2);
    const auto* samples = static_cast<const juce::int16*> (decoded.getData());
    int wrong = 0;
    for (int i = 0; i < c.length; ++i)
        for (int ch = 0; ch < c.channels; ++ch)
            if (juce::ByteOrder::swapIfBigEndian (samples[i * c.channels + ch])
                != (juce::int16) std::lround (content.audio.getSample (ch, i) * 32768.0f))
                ++wrong;
    EXPECT_EQ (wrong, 0);
}

// A stream info that lies about the count, or a file cut short, gives a song
// no longer than the file can hold, whose reads end in silence.
TEST (TakDecodingDamage, LengthsAreBoundedAndReadsEndInSilence)
{
    test::TempFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const int length = 44100 + 1234;

    struct Damage
    {
        const char* what;
        juce::int64 claimed;  // -1: the real count
        int claimedChannels;  // 0: the real count
        double keptPart;      // of the file's bytes
        bool opens;
        juce::int64 expectedLength; // -1: the frames left whole, within a frame
    };
    const Damage damages[] = {
        { "a count of hours", (juce::int64) 1 << 34, 0, 1.0, true, length },
        { "a count of half the samples", length / 2, 0, 1.0, true, length / 2 },
        { "no count", 0, 0, 1.0, true, length },
        { "nine channels", -1, 9, 1.0, false, 0 },
        { "the file cut at 40 %", -1, 0, 0.4, true, -1 },
    };
    for (const auto& damage : damages)
    {
        test::TakContent content;
        content.audio = chirps (2, length, 44100);
        content.claimedSamples = damage.claimed;
        content.claimedChannels = damage.claimedChannels;
        auto bytes = test::takBytes (content);
        bytes.setSize ((size_t) ((double) bytes.getSize() * damage.keptPart));
        const auto file = temp.file ("damaged.tak");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        auto reader = createAudioReader (formats, file);
        ASSERT_EQ (reader != nullptr, damage.opens) << damage.what;
        if (reader == nullptr)
            continue;
        if (damage.expectedLength >= 0)
            EXPECT_EQ (reader->lengthInSamples, damage.expectedLength) << damage.what;
        else
            EXPECT_NEAR ((double) reader->lengthInSamples, damage.keptPart * length, 4134.0) << damage.what;

        // What is there is the music; past the end of the bytes comes silence.
        const auto start = test::readAt (*reader, 0, 1000);
        EXPECT_LT (test::maxDifference (start, 0, content.audio, 0, 1000), 1e-6f) << damage.what;
        const auto end = std::min<juce::int64> (reader->lengthInSamples, length);
        const auto tail = test::readAt (*reader, end - 500, 1500);
        EXPECT_TRUE (test::allFinite (tail)) << damage.what;
        EXPECT_TRUE (test::allZero (tail, 500, 1000)) << damage.what;
    }
}

INSTANTIATE_TEST_SUITE_P (Layouts, TakWriter, ::testing::ValuesIn (writerCases),
                          [] (const ::testing::TestParamInfo<WriterCase>& p) { return std::string (p.param.label); });
} // namespace
} // namespace zelvo

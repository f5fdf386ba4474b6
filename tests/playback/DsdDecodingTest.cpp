#include "FormatCases.h"

#include "decode/AudioReaderFactory.h"
#include "support/DamagedFiles.h"
#include "support/DsdWriter.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
constexpr int playbackRate = 88200;
constexpr int samplesPerFrame = test::DsdContent::rate / playbackRate;
constexpr juce::int64 samples = test::dsdChirpSamples;

struct DsdCase
{
    const char* label;
    const char* fileName;
    bool (*write) (const juce::File&, const test::DsdContent&);
};

std::ostream& operator<< (std::ostream& out, const DsdCase& c) { return out << c.label; }

const DsdCase dsdCases[] = {
    { "dsf", "song.dsf", test::writeDsf },
    { "dff", "song.dff", test::writeDff },
};

class DsdDecoding : public test::DecodedFileTest<DsdCase>
{
protected:
    void SetUp() override
    {
        file = test::DecoderFixtures::get().scratchFile (GetParam().fileName);
        ASSERT_TRUE (test::writeDsdChirps (file, GetParam().write));
    }
};

// Power of one channel above `hertz`, relative to its whole power, in dB.
double powerAboveDb (const juce::AudioBuffer<float>& audio, int channel, double hertz)
{
    constexpr int order = 14, size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::blackmanHarris, false);
    double above = 0, total = 0;
    for (int start = size; start + size <= audio.getNumSamples() - size; start += size)
    {
        std::vector<float> block (2 * size, 0.0f);
        std::copy_n (audio.getReadPointer (channel, start), size, block.begin());
        window.multiplyWithWindowingTable (block.data(), size);
        fft.performFrequencyOnlyForwardTransform (block.data());
        for (int bin = 1; bin < size / 2; ++bin)
        {
            const double power = (double) block[(size_t) bin] * block[(size_t) bin];
            total += power;
            if (bin * (double) playbackRate / size > hertz)
                above += power;
        }
    }
    return 10.0 * std::log10 (above / total);
}

// DSD plays as PCM at 88.2 kHz, as long as its header says, with the signal
// that was modulated and without the noise the modulator pushed above it.
TEST_P (DsdDecoding, PlaysThePcmOfItsSignalAtItsLength)
{
    const auto reader = open();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, (double) playbackRate);
    EXPECT_EQ (reader->numChannels, 2u);
    // DSDIFF stores whole bytes of each channel.
    const auto stored = GetParam().write == test::writeDff ? (samples + 7) / 8 * 8 : samples;
    EXPECT_EQ (reader->lengthInSamples, stored / samplesPerFrame);

    const auto decoded = test::readSequentially (*reader);
    // The decoder's filters delay the signal by a fraction of a frame, which
    // at 5 kHz is already a sizeable error: the signal is compared at the
    // delay that fits best, which must be small.
    const auto expectedAt = [&decoded] (double delay)
    {
        juce::AudioBuffer<float> expected (2, decoded.getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                expected.setSample (channel, i, (float) test::dsdChirps (channel, (i - delay) / playbackRate));
        return expected;
    };
    double delay = 0.0, best = -1.0;
    for (double d = 0.0; d <= 3.0; d += 0.125)
        if (const auto fit = test::correlation (decoded, expectedAt (d), 0, 0); fit > best)
        {
            best = fit;
            delay = d;
        }
    EXPECT_LE (delay, 2.0);
    const auto expected = expectedAt (delay);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_GT (test::correlation (decoded, expected, channel, 0), 0.9999) << "channel " << channel << ", delay " << delay;
        double error = 0, power = 0;
        for (int i = 4096; i < expected.getNumSamples() - 4096; ++i)
        {
            const double d = decoded.getSample (channel, i) - expected.getSample (channel, i);
            error += d * d;
            power += (double) expected.getSample (channel, i) * expected.getSample (channel, i);
        }
        EXPECT_LT (std::sqrt (error / power), 0.02) << "channel " << channel << ", delay " << delay;
        // Resampled with FFmpeg's usual filter, the noise above 40 kHz stays only
        // about 60 dB below the signal.
        EXPECT_LT (powerAboveDb (decoded, channel, 40000.0), -90.0) << "channel " << channel;
        EXPECT_LT (powerAboveDb (decoded, channel, 36000.0), -80.0) << "channel " << channel;
    }
}

TEST_P (DsdDecoding, ReadsAtAnyPositionMatchAStraightRead)
{
    const auto reference = test::readSequentially (*open());
    auto reader = open();
    ASSERT_NE (reader, nullptr);
    test::expectReadsMatch (*reader, reference, test::seekSteps (reader->sampleRate, reader->lengthInSamples), 1e-6f);
    test::expectReadsAcrossTheEnd (*reader, reference, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P (Containers, DsdDecoding, ::testing::ValuesIn (dsdCases),
                          [] (const ::testing::TestParamInfo<DsdCase>& p) { return std::string (p.param.label); });

// A header that does not describe DSD audio makes no reader, whatever FFmpeg
// would make of it.
TEST (DsdDecodingDamage, HeadersThatDoNotDescribeDsdAreRefused)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    test::DsdContent content;
    content.signal = test::dsdTone;
    content.samplesPerChannel = test::DsdContent::rate / 10;
    const auto good = test::DecoderFixtures::get().scratchFile ("good.dsf");
    ASSERT_TRUE (test::writeDsf (good, content));

    struct Damage
    {
        const char* what;
        juce::int64 offset;
        std::vector<juce::uint8> written;
    };
    const Damage damages[] = {
        { "a rate DSD does not run at", 56, { 0x44, 0xac, 0x00, 0x00 } },
        { "no channels", 52, { 0, 0, 0, 0 } },
        { "a thousand channels", 52, { 0xe8, 0x03, 0, 0 } },
        { "a format other than plain DSD", 44, { 1, 0, 0, 0 } },
    };
    const auto file = test::DecoderFixtures::get().scratchFile ("damaged.dsf");
    for (const auto& damage : damages)
    {
        ASSERT_TRUE (good.copyFileTo (file) && test::overwriteBytes (file, damage.offset, damage.written));
        EXPECT_EQ (createAudioReader (formats, file), nullptr) << damage.what;
    }

    // A sample count beyond the data is cut to what the file holds.
    ASSERT_TRUE (good.copyFileTo (file) && test::overwriteBytes (file, 68, { 0x7f }));
    const auto reader = createAudioReader (formats, file);
    ASSERT_NE (reader, nullptr);
    EXPECT_LE (reader->lengthInSamples, good.getSize() * 8 / 2 / samplesPerFrame);
}
} // namespace
} // namespace zelvo

#include "FormatCases.h"

#include "decode/AudioReaderFactory.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::DecoderFixtures;
using test::FormatCase;

class DecoderFormats : public test::DecodedFileTest<FormatCase>
{
protected:
    void SetUp() override
    {
        file = test::makeFormatFile (GetParam());
        ASSERT_TRUE (file.existsAsFile()) << "could not make " << GetParam().fileName;
    }
};

TEST_P (DecoderFormats, DecodesTheSourceSignalAtItsLength)
{
    const auto& c = GetParam();
    const auto reader = open();
    ASSERT_NE (reader, nullptr);
    const auto& source = DecoderFixtures::get().source (2);

    EXPECT_EQ (reader->getFormatName(), c.readerName);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, (double) c.rate);

    if (c.rate != DecoderFixtures::sampleRate)
    {
        // Opus and Speex encoders keep count of their delay and padding: the
        // song is as long as the signal, to the frame.
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) DecoderFixtures::lengthInFrames * c.rate / DecoderFixtures::sampleRate);
        const auto decoded = test::readSequentially (*reader);
        // The same loudness as the source, a quantity resampling keeps.
        const auto level = [] (const juce::AudioBuffer<float>& b) { return b.getRMSLevel (0, 0, b.getNumSamples()); };
        EXPECT_NEAR (level (decoded), level (source), 0.1 * level (source));
        return;
    }

    EXPECT_GE (reader->lengthInSamples, (juce::int64) DecoderFixtures::lengthInFrames + c.minLag);
    EXPECT_LE (reader->lengthInSamples, (juce::int64) DecoderFixtures::lengthInFrames + c.maxExtraFrames);

    const auto decoded = test::readSequentially (*reader);
    ASSERT_GE (decoded.getNumSamples(), DecoderFixtures::lengthInFrames);

    if (c.lossless)
    {
        // Well under one 16-bit step: the same integers came back.
        EXPECT_LT (test::maxDifference (decoded, 0, source, 0, DecoderFixtures::lengthInFrames), 1e-6f);
        return;
    }

    const int lag = test::bestLag (decoded, source, 4096);
    EXPECT_GE (lag, c.minLag);
    EXPECT_LE (lag, c.maxLag);
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_GT (test::correlation (decoded, source, channel, lag), 0.995) << "channel " << channel;

        // Correlation ignores scale; the level must be right too.
        double error = 0, power = 0;
        for (int i = 2048; i < DecoderFixtures::lengthInFrames - 2048; ++i)
        {
            const double s = source.getSample (channel, i);
            const double d = decoded.getSample (channel, i + lag) - s;
            error += d * d;
            power += s * s;
        }
        EXPECT_LT (std::sqrt (error / power), 0.1) << "channel " << channel;
    }
}

TEST_P (DecoderFormats, ReadsAtAnyPositionMatchAStraightRead)
{
    const auto reference = test::readSequentially (*open());
    auto reader = open();
    ASSERT_NE (reader, nullptr);
    test::expectReadsMatch (*reader, reference, test::seekSteps (reader->sampleRate, reader->lengthInSamples),
                            GetParam().seekTolerance);
}

TEST_P (DecoderFormats, ReadsPastTheEndGiveSilenceAndLaterReadsRecover)
{
    const auto reference = test::readSequentially (*open());
    auto reader = open();
    ASSERT_NE (reader, nullptr);
    test::expectReadsAcrossTheEnd (*reader, reference, GetParam().seekTolerance);
}

INSTANTIATE_TEST_SUITE_P (EveryExtension, DecoderFormats, ::testing::ValuesIn (test::formatCases()),
                          [] (const ::testing::TestParamInfo<FormatCase>& p) { return std::string (p.param.label); });
} // namespace
} // namespace zelvo

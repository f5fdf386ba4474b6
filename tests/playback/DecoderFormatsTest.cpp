#include "DecoderFixtures.h"

#include "decode/AudioReaderFactory.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::DecoderFixtures;

struct FormatCase
{
    const char* label;
    const char* fileName;
    std::vector<std::string> ffmpegOptions;
    const char* readerName;
    bool lossless;
    int minLag, maxLag;  // frames of encoder delay the decoded audio keeps in front
    int maxExtraFrames;  // frames the reported length may exceed the signal by
    // How far a read after a seek may stray from a straight read: nothing for
    // PCM and lossless codecs, float rounding for MP3 (libmpg123 rebuilds its
    // filter state in another order), under one 16-bit step for AAC and WMA,
    // whose decoders start afresh a little before the wanted frame.
    float seekTolerance;
    // Codecs that run at a rate of their own (Opus at 48 kHz) give the
    // signal resampled: its length and level are checked.
    int rate = DecoderFixtures::sampleRate;
    // Made by the flac tool (flac --ogg) from a WAV rather than by ffmpeg.
    bool flacTool = false;
    // For formats FFmpeg does not encode: the encoder and its options.
    std::vector<std::string> encoder = {};
    // Written by the tests' own TAK writer, as no TAK encoder runs here.
    bool takWriter = false;
};

std::ostream& operator<< (std::ostream& out, const FormatCase& c) { return out << c.label; }

const FormatCase formatCases[] = {
    { "wav", "song.wav", { "-c:a", "pcm_s16le" }, "WAV file", true, 0, 0, 0, 0.0f },
    { "aif", "song.aif", { "-c:a", "pcm_s16be", "-f", "aiff" }, "AIFF file", true, 0, 0, 0, 0.0f },
    { "aiff", "song.aiff", { "-c:a", "pcm_s16be", "-f", "aiff" }, "AIFF file", true, 0, 0, 0, 0.0f },
    { "flac", "song.flac", { "-c:a", "flac" }, "FLAC file", true, 0, 0, 0, 0.0f },
    { "ogg", "song.ogg", { "-c:a", "libvorbis", "-q:a", "6" }, "Ogg-Vorbis file", false, 0, 0, 0, 0.0f },
    { "mp3", "song.mp3", { "-c:a", "libmp3lame", "-b:a", "256k" }, "MP3", false, 0, 0, 0, 1e-6f },
    { "m4a", "song.m4a", { "-c:a", "aac", "-b:a", "256k" }, "FFmpeg", false, 0, 0, 0, 1e-4f },
    { "m4aAlac", "lossless.m4a", { "-c:a", "alac" }, "FFmpeg", true, 0, 0, 0, 0.0f },
    { "alac", "song.alac", { "-c:a", "alac", "-f", "mp4" }, "FFmpeg", true, 0, 0, 0, 0.0f },
    { "mp4", "song.mp4", { "-c:a", "aac", "-b:a", "256k" }, "FFmpeg", false, 0, 0, 0, 1e-4f },
    // Raw ADTS carries no gapless information: the encoder's priming frame
    // and the padding of the last frame are part of the stream.
    { "aac", "song.aac", { "-c:a", "aac", "-b:a", "256k", "-f", "adts" }, "FFmpeg", false, 1024, 1024, 3072, 1e-4f },
    // The WMA encoder's delay is whatever the codec makes of it; the time
    // stamps place the first frame it gives out.
    { "wma", "song.wma", { "-c:a", "wmav2", "-b:a", "192k" }, "FFmpeg", false, 0, 4096, 6144, 1e-4f },
    { "opus", "song.opus", { "-c:a", "libopus", "-b:a", "192k" }, "FFmpeg", false, 0, 0, 0, 1e-4f, 48000 },
    { "oggOpus", "opus.ogg", { "-c:a", "libopus", "-b:a", "192k" }, "FFmpeg", false, 0, 0, 0, 1e-4f, 48000 },
    { "wavpack", "song.wv", { "-c:a", "wavpack" }, "FFmpeg", true, 0, 0, 0, 0.0f },
    { "tta", "song.tta", { "-c:a", "tta" }, "FFmpeg", true, 0, 0, 0, 0.0f },
    { "m4b", "song.m4b", { "-c:a", "aac", "-b:a", "256k", "-f", "ipod" }, "FFmpeg", false, 0, 0, 0, 1e-4f },
    { "m4r", "song.m4r", { "-c:a", "aac", "-b:a", "256k", "-f", "ipod" }, "FFmpeg", false, 0, 0, 0, 1e-4f },
    { "aifcAlaw", "alaw.aifc", { "-c:a", "pcm_alaw", "-f", "aiff" }, "FFmpeg", false, 0, 0, 0, 0.0f },
    { "wavMulaw", "mulaw.wav", { "-c:a", "pcm_mulaw" }, "FFmpeg", false, 0, 0, 0, 0.0f },
    { "rf64", "rf64.wav", { "-c:a", "pcm_s16le", "-rf64", "always" }, "WAV file", true, 0, 0, 0, 0.0f },
    { "mka", "song.mka", { "-c:a", "flac" }, "FFmpeg", true, 0, 0, 0, 0.0f },
    { "ac3", "song.ac3", { "-c:a", "ac3", "-b:a", "448k" }, "FFmpeg", false, 0, 4096, 6144, 1e-4f },
    { "eac3", "song.eac3", { "-c:a", "eac3", "-b:a", "448k" }, "FFmpeg", false, 0, 4096, 6144, 1e-4f },
    { "oga", "song.oga", { "-c:a", "flac" }, "Ogg FLAC", true, 0, 0, 0, 0.0f },
    { "oggFlac", "flac.ogg", { "-c:a", "flac" }, "Ogg FLAC", true, 0, 0, 0, 0.0f },
    { "ogaFlacTool", "flactool.oga", {}, "Ogg FLAC", true, 0, 0, 0, 0.0f, DecoderFixtures::sampleRate, true },
    { "ogaVorbis", "vorbis.oga", { "-c:a", "libvorbis", "-q:a", "6" }, "Ogg-Vorbis file", false, 0, 0, 0, 0.0f },
    { "ogaOpus", "opus.oga", { "-c:a", "libopus", "-b:a", "192k" }, "FFmpeg", false, 0, 0, 0, 1e-4f, 48000 },
    { "spx", "song.spx", { "-c:a", "libspeex", "-ar", "32000" }, "FFmpeg", false, 0, 0, 0, 1e-3f, 32000 },
    { "webmOpus", "opus.webm", { "-c:a", "libopus", "-b:a", "192k" }, "FFmpeg", false, 0, 0, 0, 1e-4f, 48000 },
    // WebM keeps no count of Vorbis's encoder delay: the decoded stream
    // starts with it and ends with the last block's padding.
    { "webmVorbis", "vorbis.webm", { "-c:a", "libvorbis", "-q:a", "6" }, "FFmpeg", false, 0, 2048, 4096, 0.0f },
    // Containers that hold a picture stream besides the sound play the sound.
    { "mp4Video", "video.mp4", { "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=4", "-map", "0:a", "-map", "1:v",
                                 "-c:v", "mpeg4", "-c:a", "alac" }, "FFmpeg", true, 0, 0, 0, 0.0f },
    { "mkvVideo", "video.mkv", { "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=4", "-map", "1:v", "-map", "0:a",
                                 "-c:v", "mpeg4", "-c:a", "flac" }, "FFmpeg", true, 0, 0, 0, 0.0f },
    { "mpc", "song.mpc", {}, "FFmpeg", false, 0, 0, 0, 1e-4f, DecoderFixtures::sampleRate, false,
      { "mpcenc", "--silent", "--overwrite", "--extreme" } },
    { "tak", "song.tak", {}, "FFmpeg", true, 0, 0, 0, 0.0f, DecoderFixtures::sampleRate, false, {}, true },
};

class DecoderFormats : public test::DecodedFileTest<FormatCase>
{
protected:
    void SetUp() override
    {
        const auto& c = GetParam();
        file = c.takWriter       ? DecoderFixtures::get().writeTak (c.fileName)
             : c.flacTool        ? DecoderFixtures::get().encodeOggFlacWithFlacTool (c.fileName)
             : c.encoder.empty() ? DecoderFixtures::get().encode (c.fileName, c.ffmpegOptions)
                                 : DecoderFixtures::get().encodeWith (c.fileName, c.encoder);
        ASSERT_TRUE (file.existsAsFile()) << "could not make " << c.fileName;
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
    const auto reference = [this] {
        auto first = open();
        return test::readSequentially (*first);
    }();

    const std::vector<test::ReadStep> steps {
        { 100000, 1000, "first read after opening lands mid-file" },
        { 101000, 1000, "continuing where the last read ended" },
        { 150000, 1000, "forward jump of about one second" },
        { 12345, 1000, "backward jump" },
        { 12345 + 1000 + 110250, 1000, "forward jump of two and a half seconds" },
        { 7, 300, "back to the first frames" },
        { 140000, 4000, "forward jump of three seconds" },
        { 139000, 500, "backward into frames decoded a moment ago" },
        { 88200, 3, "a few frames" },
        { 0, 10000, "from the very start into the second quarter-second" },
    };

    auto reader = open();
    ASSERT_NE (reader, nullptr);
    // Four seconds of Speex at 32 kHz end before the later steps.
    std::vector<test::ReadStep> within;
    for (const auto& step : steps)
        if (step.start + step.frames <= reference.getNumSamples())
            within.push_back (step);
    test::expectReadsMatch (*reader, reference, within, GetParam().seekTolerance);
}

TEST_P (DecoderFormats, ReadsPastTheEndGiveSilenceAndLaterReadsRecover)
{
    auto reader = open();
    ASSERT_NE (reader, nullptr);
    const auto reference = test::readSequentially (*open());
    const auto length = reader->lengthInSamples;

    const auto straddling = test::readAt (*reader, length - 100, 1000);
    EXPECT_LE (test::maxDifference (straddling, 0, reference, (int) length - 100, 100), GetParam().seekTolerance);
    EXPECT_TRUE (test::allZero (straddling, 100, 900));

    auto beyond = test::readAt (*reader, length + 5000, 1000);
    EXPECT_TRUE (test::allZero (beyond, 0, 1000));

    const auto again = test::readAt (*reader, 50000, 1000);
    EXPECT_LE (test::maxDifference (again, 0, reference, 50000, 1000), GetParam().seekTolerance);
}

INSTANTIATE_TEST_SUITE_P (EveryExtension, DecoderFormats, ::testing::ValuesIn (formatCases),
                          [] (const ::testing::TestParamInfo<FormatCase>& p) { return std::string (p.param.label); });
} // namespace
} // namespace zelvo

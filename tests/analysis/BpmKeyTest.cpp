#include "GeneratedMusic.h"
#include "analysis/Analysis.h"
#include "analysis/KeyDetection.h"
#include "analysis/MonoDecoding.h"
#include "analysis/TempoEstimation.h"
#include "support/ApeWriter.h"
#include "support/DsdWriter.h"
#include "support/ShortenWriter.h"
#include "support/TakWriter.h"
#include "support/TempFolder.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
constexpr double rate = 22050.0;

// Reported tempos lie in 88 ... 180 and carry at most two decimals.
void expectReportable (double bpm)
{
    EXPECT_GE (bpm, 88.0);
    EXPECT_LT (bpm, 180.0);
    EXPECT_DOUBLE_EQ (std::round (bpm * 100.0) / 100.0, bpm);
}

// A tempo near `bpm` (none when `bpm` is 0) and exactly the given key.
void expectAnalysis (const Analysis::Result& result, double bpm, const juce::String& root, const juce::String& scale)
{
    EXPECT_EQ (result.hasBpm, bpm > 0);
    if (bpm > 0)
        EXPECT_NEAR (result.bpm, bpm, 0.1);
    ASSERT_TRUE (result.hasKey);
    EXPECT_EQ (result.keyRoot, root);
    EXPECT_EQ (result.keyScale, scale);
}

TEST (BpmDetection, ClickTracksAcrossTheRangeGiveTheirTempoFoldedIntoRange)
{
    const std::pair<double, double> cases[] = {
        { 70.0, 140.0 }, { 95.5, 95.5 }, { 100.0, 100.0 }, { 123.4, 123.4 }, { 128.0, 128.0 },
        { 150.0, 150.0 }, { 174.0, 174.0 }, { 190.0, 95.0 },
    };
    for (auto [played, reported] : cases)
    {
        const auto tempo = Analysis::estimateBpm (test::clickTrack (played, 30.0, rate), rate);
        ASSERT_TRUE (tempo.hasBpm) << played;
        EXPECT_NEAR (tempo.bpm, reported, 0.1) << played;
        expectReportable (tempo.bpm);
    }
}

TEST (BpmDetection, DigitalSilenceAndShortMaterialHaveNoTempo)
{
    EXPECT_FALSE (Analysis::estimateBpm (std::vector<float> ((size_t) (30 * rate), 0.0f), rate).hasBpm);
    EXPECT_FALSE (Analysis::estimateBpm (test::clickTrack (120.0, 7.5, rate), rate).hasBpm);
    EXPECT_FALSE (Analysis::estimateBpm ({}, rate).hasBpm);
}

struct KeyCase
{
    const char* material;
    int root;
    bool minor;
};

TEST (KeyDetection, ChordProgressionsAndScalesGiveTheirKey)
{
    const KeyCase cases[] = {
        { "chords", 0, false }, { "chords", 9, true }, { "chords", 6, false }, { "chords", 3, true },
        { "chords", 7, false }, { "chords", 11, true },
        { "scale", 2, false }, { "scale", 4, true }, { "scale", 10, false }, { "scale", 5, true },
    };
    for (const auto& c : cases)
    {
        const bool chords = juce::String (c.material) == "chords";
        const auto audio = chords ? test::chordProgression (c.root, c.minor, 16.0, rate)
                                  : test::scale (c.root, c.minor, 16.0, rate);
        const auto key = Analysis::detectKey (audio, rate);
        const auto name = Analysis::pitchClassNames()[c.root] + (c.minor ? " minor " : " major ") + c.material;
        ASSERT_TRUE (key.hasKey) << name;
        EXPECT_EQ (key.keyRoot, Analysis::pitchClassNames()[c.root]) << name;
        EXPECT_EQ (key.keyScale, c.minor ? "minor" : "major") << name;
        EXPECT_GT (key.keyConfidence, 0.7) << name;
        EXPECT_LE (key.keyConfidence, 1.0) << name;
    }
}

TEST (KeyDetection, SilenceAndTooFewSamplesHaveNoKey)
{
    EXPECT_FALSE (Analysis::detectKey (std::vector<float> ((size_t) (10 * rate), 0.0f), rate).hasKey);
    const auto chords = test::chordProgression (0, false, 1.0, rate);
    EXPECT_FALSE (Analysis::detectKey ({ chords.begin(), chords.begin() + 8191 }, rate).hasKey);
    EXPECT_TRUE (Analysis::detectKey ({ chords.begin(), chords.begin() + 8192 }, rate).hasKey);
}

class AnalyseFile : public ::testing::Test
{
protected:
    void SetUp() override { formats.registerBasicFormats(); }

    juce::File writeMono (const juce::String& name, const std::vector<float>& samples, double sampleRate, int channels = 1)
    {
        auto file = temp.file (name);
        EXPECT_TRUE (test::writeWavFile (file, test::toBuffer (samples, channels), sampleRate));
        return file;
    }

    // Clicks at 120 BPM over C major chords.
    static std::vector<float> song (double seconds, double sampleRate)
    {
        return test::mix (test::clickTrack (120.0, seconds, sampleRate),
                          test::chordProgression (0, false, seconds, sampleRate));
    }

    test::TempFolder temp;
    juce::AudioFormatManager formats;
};

TEST_F (AnalyseFile, EverySampleRateIsReducedToAbout22kHzAndGivesTheSameAnswer)
{
    const std::pair<double, double> cases[] = {
        { 22050.0, 22050.0 }, { 44100.0, 22050.0 }, { 48000.0, 24000.0 }, { 96000.0, 24000.0 },
    };
    for (auto [fileRate, analysisRate] : cases)
    {
        SCOPED_TRACE (fileRate);
        const auto file = writeMono ("song-" + juce::String ((int) fileRate) + ".wav", song (12.0, fileRate), fileRate, 2);

        EXPECT_DOUBLE_EQ (Analysis::decodeMono (formats, file, 0.0, 1.0).sampleRate, analysisRate);

        const auto result = Analysis::analyse (formats, file);
        expectAnalysis (result, 120.0, "C", "major");

        // The same file always gives the same result, to the last bit.
        const auto again = Analysis::analyse (formats, file);
        EXPECT_EQ (again.bpm, result.bpm);
        EXPECT_EQ (again.keyConfidence, result.keyConfidence);
    }
}

TEST_F (AnalyseFile, LongSongsAreAnalysedFromTheirMiddleMinute)
{
    // Ten minutes of silence, except for the minute from 270 s: that minute
    // alone has clicks at 128 BPM over G major chords.
    std::vector<float> samples ((size_t) (600 * rate), 0.0f);
    const auto middle = test::mix (test::clickTrack (128.0, 60.0, rate), test::chordProgression (7, false, 60.0, rate));
    std::copy (middle.begin(), middle.end(), samples.begin() + (std::ptrdiff_t) (270 * rate));

    const auto result = Analysis::analyse (formats, writeMono ("long.wav", samples, rate));
    expectAnalysis (result, 128.0, "G", "major");
}

TEST_F (AnalyseFile, SongsWithLessThan20SecondsAfterTheExcerptStartAreAnalysedWhole)
{
    // 25 s: music for the first 15 s, then silence. The excerpt from 15 s
    // holds only 10 s of silence, so the whole file is used.
    auto samples = test::mix (test::clickTrack (100.0, 15.0, rate), test::chordProgression (2, true, 15.0, rate));
    samples.resize ((size_t) (25 * rate), 0.0f);

    const auto result = Analysis::analyse (formats, writeMono ("short.wav", samples, rate));
    expectAnalysis (result, 100.0, "D", "minor");
}

TEST_F (AnalyseFile, FiveSecondsGiveAKeyButNoTempo)
{
    const auto result = Analysis::analyse (formats, writeMono ("five.wav", song (5.0, 44100.0), 44100.0, 2));
    expectAnalysis (result, 0.0, "C", "major");
}

TEST_F (AnalyseFile, SilentMissingAndUndecodableFilesGiveAnEmptyResult)
{
    auto garbage = temp.file ("garbage.flac");
    garbage.replaceWithText ("not audio at all");
    const juce::File files[] = {
        writeMono ("silence.wav", std::vector<float> ((size_t) (40 * 44100), 0.0f), 44100.0, 2),
        temp.file ("missing.wav"),
        garbage,
    };
    for (const auto& file : files)
    {
        const auto result = Analysis::analyse (formats, file);
        EXPECT_FALSE (result.hasBpm) << file.getFileName();
        EXPECT_FALSE (result.hasKey) << file.getFileName();
    }
}

TEST_F (AnalyseFile, CompressedFilesAreAnalysedThroughTheirDecoders)
{
    const auto juceWav = writeMono ("juce.wav", song (12.0, 44100.0), 44100.0, 2);
    // Each command is followed by its output; mpcenc wants the
    // plain layout of ffmpeg's WAV, with nothing before the format chunk.
    const auto wav = temp.file ("song.wav");
    const std::pair<juce::File, juce::StringArray> encoders[] = {
        { wav, { "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", juceWav.getFullPathName(), "-c:a", "pcm_s16le" } },
        { temp.file ("song.mp3"), { "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav.getFullPathName() } },
        { temp.file ("song.mpc"), { "mpcenc", "--silent", "--overwrite", "--standard", wav.getFullPathName() } },
    };
    for (const auto& [encoded, command] : encoders)
    {
        SCOPED_TRACE (encoded.getFileName());
        auto arguments = command;
        arguments.add (encoded.getFullPathName());
        juce::ChildProcess encoder;
        ASSERT_TRUE (encoder.start (arguments));
        const auto output = encoder.readAllProcessOutput();
        encoder.waitForProcessToFinish (60000);
        ASSERT_EQ (encoder.getExitCode(), 0u) << output;

        expectAnalysis (Analysis::analyse (formats, encoded), 120.0, "C", "major");
    }
}

// DSD is decoded to PCM at 88.2 kHz and analysed as any other song. The song
// is made at 88.2 kHz and drawn as a line between its samples for the
// modulator.
TEST_F (AnalyseFile, DsdFilesAreAnalysedThroughTheirDecoder)
{
    constexpr double rate = 88200.0;
    const auto samples = song (12.0, rate);
    test::DsdContent content;
    content.samplesPerChannel = (juce::int64) samples.size() * (test::DsdContent::rate / (int) rate);
    content.signal = [&samples] (int, double seconds)
    {
        const double at = seconds * rate;
        const auto i = std::min ((size_t) at, samples.size() - 1);
        const double next = i + 1 < samples.size() ? samples[i + 1] : samples[i];
        return 0.5 * (samples[i] + (next - samples[i]) * (at - (double) i));
    };
    const auto file = temp.file ("song.dsf");
    ASSERT_TRUE (test::writeDsf (file, content));

    expectAnalysis (Analysis::analyse (formats, file), 120.0, "C", "major");
}

// Monkey's Audio and Shorten, which no Debian tool encodes, are written by
// the tests' own encoders and decoded through FFmpeg; the whole song is
// decoded, to the frame, also where Shorten's stored header counts nothing.
TEST_F (AnalyseFile, ApeAndShortenFilesAreAnalysedThroughTheirDecoder)
{
    constexpr double cdRate = 44100.0;
    const auto pcm = test::toPcm16 (test::toBuffer (song (12.0, cdRate), 2), (int) cdRate);
    const std::pair<juce::File, std::function<bool (const juce::File&)>> files[] = {
        { temp.file ("song.ape"), [&pcm] (const juce::File& f) { return test::writeApe (f, pcm); } },
        { temp.file ("song.shn"), [&pcm] (const juce::File& f) { return test::writeShorten (f, pcm); } },
        { temp.file ("streamed.shn"),
          [&pcm] (const juce::File& f) { return test::writeShorten (f, pcm, test::ShortenHeaderSize::unknown); } },
    };
    for (const auto& [file, write] : files)
    {
        SCOPED_TRACE (file.getFileName());
        ASSERT_TRUE (write (file));
        const auto result = Analysis::analyse (formats, file);
        expectAnalysis (result, 120.0, "C", "major");
        EXPECT_NEAR (result.decodedSeconds, 12.0, 1.0 / cdRate);
    }
}

// No encoder makes TAK here: the tests' writer stores the song, which FFmpeg
// decodes back exactly.
TEST_F (AnalyseFile, TakFilesAreAnalysedThroughTheirDecoder)
{
    const auto samples = song (12.0, 44100.0);
    test::TakContent content;
    content.audio.setSize (1, (int) samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        content.audio.setSample (0, (int) i, (float) std::lround (0.5f * samples[i] * 32767.0f) / 32768.0f);
    const auto file = temp.file ("song.tak");
    ASSERT_TRUE (test::writeTak (file, content));

    expectAnalysis (Analysis::analyse (formats, file), 120.0, "C", "major");
}

// Frame f of the test file holds (f mod 1000) / 1000 on the left and minus
// half of that on the right, so every decoded sample names its frames.
float rampLeft (juce::int64 frame) { return (float) (frame % 1000) / 1000.0f; }
float rampRight (juce::int64 frame) { return -0.5f * rampLeft (frame); }

TEST_F (AnalyseFile, DecodeMonoAveragesChannelsAndWholeGroupsFromTheStartFrame)
{
    struct Case { double fileRate; int channels; juce::int64 frames; double start, length; juce::int64 firstFrame, expectedCount; };
    const Case cases[] = {
        { 22050.0, 1, 3 * 22050, 1.0, 1.5, 22050, 33075 },
        { 44100.0, 2, 2 * 44100, 0.5, 1.0, 22050, 22050 },
        // Blocks of 32766 frames hold whole groups of three; the last frame
        // of the file is a partial group and is dropped.
        { 66150.0, 2, 3 * 66150 + 1, 0.0, 1e9, 0, 66150 },
        // Start beyond the end: nothing, but the analysis rate is known.
        { 96000.0, 2, 96000, 5.0, 60.0, 96000, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileRate);
        juce::AudioBuffer<float> audio (c.channels, (int) c.frames);
        for (juce::int64 f = 0; f < c.frames; ++f)
        {
            audio.setSample (0, (int) f, rampLeft (f));
            if (c.channels == 2)
                audio.setSample (1, (int) f, rampRight (f));
        }
        const auto file = temp.file ("ramp.wav");
        ASSERT_TRUE (test::writeWavFile (file, audio, c.fileRate, 32));

        const int q = Analysis::decimationFactor (c.fileRate);
        const auto decoded = Analysis::decodeMono (formats, file, c.start, c.length);
        EXPECT_DOUBLE_EQ (decoded.sampleRate, c.fileRate / q);
        ASSERT_EQ ((juce::int64) decoded.samples.size(), c.expectedCount);

        for (size_t i = 0; i < decoded.samples.size(); ++i)
        {
            double sum = 0.0;
            for (int k = 0; k < q; ++k)
            {
                const auto f = c.firstFrame + (juce::int64) i * q + k;
                sum += rampLeft (f) + (c.channels == 2 ? rampRight (f) : rampLeft (f));
            }
            ASSERT_NEAR (decoded.samples[i], sum / (2 * q), 1e-6) << i;
        }
    }
}
} // namespace
} // namespace zelvo

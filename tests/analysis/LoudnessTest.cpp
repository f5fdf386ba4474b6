/*
 * Checks the loudness measured by Analysis against two outside meters, ffmpeg's ebur128 filter and
 * loudgain, on generated stereo WAV files. makeSignal builds the audio, the Loudness fixture
 * writes it into a temporary folder, and runForOutput, ffmpegReading and loudgainReadings turn
 * each tool's printout into Reading values to compare. Further tests carry per-song
 * GatingHistograms through their stored byte form into an album figure, expect no loudness for
 * silence or non-audio files, and expect damaged stored bytes to be refused. Both tools have to
 * run and exit with code zero.
 */
#include "analysis/Analysis.h"
#include "analysis/GatingHistogram.h"
#include "support/TempFolder.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zelvo
{
namespace
{
constexpr double rate = 44100.0;

// What another meter said of a file.
struct Reading
{
    // Figures as the tools print them: integrated loudness, loudness range and true peak.
    double integrated = 0.0, range = 0.0, truePeak = 0.0;
};

juce::String runForOutput (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    EXPECT_TRUE (tool.start (arguments)) << arguments[0];
    // All output is read before waiting, then the exit code is checked; failures are only EXPECTs,
    // so parsing still runs on whatever text came back.
    const auto output = tool.readAllProcessOutput();
    EXPECT_TRUE (tool.waitForProcessToFinish (120000));
    EXPECT_EQ (tool.getExitCode(), 0u) << arguments[0] << ": " << output;
    return output;
}

double figureAfter (const juce::String& text, const juce::String& label)
{
    // The number that follows the last occurrence of the label, after leading spaces; "I:   -23.0
    // LUFS" gives -23.0.
    return text.fromLastOccurrenceOf (label, false, false).trimStart().getDoubleValue();
}

// The summary of ffmpeg's ebur128 filter, which prints one decimal.
Reading ffmpegReading (const juce::File& file)
{
    const auto text = runForOutput ({ "ffmpeg", "-nostdin", "-nostats", "-hide_banner", "-i", file.getFullPathName(),
                                      "-af", "ebur128=peak=true", "-f", "null", "-" });
    const auto summary = text.fromLastOccurrenceOf ("Summary:", false, false);
    // Each label is searched in the summary cut short before the next heading, so the last
    // occurrence found is the wanted figure and not a later one.
    return { figureAfter (summary.upToFirstOccurrenceOf ("Threshold", false, false), "I:"),
             figureAfter (summary.upToFirstOccurrenceOf ("LRA low", false, false), "LRA:"),
             figureAfter (summary, "Peak:") };
}

// loudgain's tab-separated lines, one per file and, with several files, the
// album's last.
std::vector<Reading> loudgainReadings (const std::vector<juce::File>& files)
{
    juce::StringArray arguments { "loudgain", "-q", "-O" };
    // With more than one file the album line is asked for as well.
    if (files.size() > 1)
        arguments.add ("-a");
    for (const auto& f : files)
        arguments.add (f.getFullPathName());

    std::vector<Reading> readings;
    for (const auto& line : juce::StringArray::fromLines (runForOutput (arguments)))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", {});
        // Skips the header row and any line too short to carry the columns read below.
        if (fields.size() < 5 || fields[0] == "File")
            continue;
        // Columns 1, 2 and 4 are taken; column 3 is not used.
        readings.push_back ({ fields[1].getDoubleValue(), fields[2].getDoubleValue(), fields[4].getDoubleValue() });
    }
    return readings;
}

enum class Signal
{
    sine,
    pink,
    peaky
};

// Stereo audio near `target` LUFS. A 1 kHz sine in both channels measures
// its own level in dBFS, so it is exactly there; pink noise is near it. The
// peaky one is a 5 kHz sine just under full scale.
juce::AudioBuffer<float> makeSignal (Signal signal, double target, double seconds)
{
    // Truncated: 12 s gives 529200 frames.
    const int frames = (int) (rate * seconds);
    juce::AudioBuffer<float> audio (2, frames);
    // dBFS to linear: -23 gives about 0.0708.
    const double amplitude = std::pow (10.0, target / 20.0);
    // A fixed seed, so the pink noise is the same in every run.
    std::mt19937 random (7);
    std::normal_distribution<double> white (0.0, 1.0);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (int i = 0; i < frames; ++i)
    {
        double value = 0.0;
        switch (signal)
        {
            case Signal::sine:
                value = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
                break;
            case Signal::peaky:
                // Ignores `target`.
                value = 0.999 * std::sin (2.0 * juce::MathConstants<double>::pi * 5000.0 * i / rate);
                break;
            case Signal::pink:
            {
                // Paul Kellet's filter over white noise; its level is about
                // a fifth of the white noise's.
                const double w = white (random);
                b0 = 0.99886 * b0 + w * 0.0555179;
                b1 = 0.99332 * b1 + w * 0.0750759;
                b2 = 0.96900 * b2 + w * 0.1538520;
                b3 = 0.86650 * b3 + w * 0.3104856;
                b4 = 0.55000 * b4 + w * 0.5329522;
                b5 = -0.7616 * b5 - w * 0.0168980;
                value = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.2 * amplitude;
                // b6 is updated after use, so it adds the previous sample's white noise.
                b6 = w * 0.115926;
                break;
            }
        }
        audio.setSample (0, i, (float) value);
        // Both channels carry the same value.
        audio.setSample (1, i, (float) value);
    }
    return audio;
}

class Loudness : public ::testing::Test
{
protected:
    juce::File write (const juce::String& name, Signal signal, double target, double seconds)
    {
        auto file = temp.file (name);
        EXPECT_TRUE (test::writeWavFile (file, makeSignal (signal, target, seconds), rate, 32));
        return file;
    }

    test::TempFolder temp;
    juce::AudioFormatManager formats;

    // The formats must be registered before any file is read.
    void SetUp() override { formats.registerBasicFormats(); }
};

TEST_F (Loudness, SongsMeasureAsFfmpegAndLoudgainMeasureThem)
{
    struct Case
    {
        Signal signal;
        double target;
    };
    const Case cases[] { { Signal::sine, -30.0 }, { Signal::sine, -23.0 }, { Signal::sine, -14.0 },
                         { Signal::pink, -30.0 }, { Signal::pink, -23.0 }, { Signal::pink, -14.0 },
                         { Signal::peaky, 0.0 } };
    for (const auto& c : cases)
    {
        // The enum value and negated target, such as "1_23.wav" for pink at -23; the peaky case
        // gives "2_0.wav".
        const auto name = juce::String ((int) c.signal) + "_" + juce::String ((int) -c.target) + ".wav";
        SCOPED_TRACE (name);
        const auto file = write (name, c.signal, c.target, 12.0);

        const auto measured = Analysis::measureLoudness (formats, file);
        ASSERT_TRUE (measured.has_value());
        const auto ffmpeg = ffmpegReading (file);
        const auto loudgain = loudgainReadings ({ file });
        // One file gives one line and no album line.
        ASSERT_EQ (loudgain.size(), 1u);

        // ffmpeg prints one decimal, so its figure is itself up to 0.05 off.
        EXPECT_NEAR (measured->integrated, ffmpeg.integrated, 0.1);
        EXPECT_NEAR (measured->integrated, loudgain[0].integrated, 0.1);
        EXPECT_NEAR (measured->range, loudgain[0].range, 0.1);
        EXPECT_NEAR (measured->truePeak, loudgain[0].truePeak, 0.1);
        // Twice the tolerance allowed against loudgain, since ffmpeg's printed peak is compared
        // more loosely.
        EXPECT_NEAR (measured->truePeak, ffmpeg.truePeak, 0.3);
        if (c.signal == Signal::sine)
            EXPECT_NEAR (measured->integrated, c.target, 0.1);
        if (c.signal == Signal::peaky)
            EXPECT_NEAR (measured->truePeak, 0.0, 0.1);

        // The analysis pass measures the same figures in its one decode.
        const auto analysed = Analysis::analyse (formats, file);
        ASSERT_TRUE (analysed.loudness.has_value());
        // Exact equality: analyse must reach the very figures measureLoudness does.
        EXPECT_DOUBLE_EQ (analysed.loudness->integrated, measured->integrated);
        EXPECT_DOUBLE_EQ (analysed.loudness->truePeak, measured->truePeak);

        // The gating blocks alone give the song's loudness again.
        const auto fromBlocks = measured->histogram.integratedLoudness();
        ASSERT_TRUE (fromBlocks.has_value());
        EXPECT_NEAR (*fromBlocks, measured->integrated, 0.05);
    }
}

TEST_F (Loudness, AnAlbumIsGatedOverAllItsSongsAsLoudgainGatesIt)
{
    // Different levels and lengths, so gating over blocks and averaging over songs give clearly
    // different results.
    const std::vector<juce::File> album { write ("1.wav", Signal::pink, -30.0, 20.0),
                                          write ("2.wav", Signal::sine, -14.0, 8.0),
                                          write ("3.wav", Signal::pink, -23.0, 14.0) };
    GatingHistogram together;
    for (const auto& file : album)
    {
        const auto measured = Analysis::measureLoudness (formats, file);
        ASSERT_TRUE (measured.has_value());
        // Through the stored form, as the library keeps it.
        const auto stored = GatingHistogram::fromBytes (measured->histogram.toBytes());
        ASSERT_TRUE (stored.has_value());
        EXPECT_TRUE (*stored == measured->histogram);
        together.add (*stored);
    }

    const auto loudgain = loudgainReadings (album);
    // Three song lines and then the album line, which is index 3.
    ASSERT_EQ (loudgain.size(), 4u);
    const auto albumLoudness = together.integratedLoudness();
    ASSERT_TRUE (albumLoudness.has_value());
    EXPECT_NEAR (*albumLoudness, loudgain[3].integrated, 0.1);
    // Gated over the blocks, not averaged over the songs.
    const double songAverage = (loudgain[0].integrated + loudgain[1].integrated + loudgain[2].integrated) / 3.0;
    // Passes only when the album figure is more than 1 LU from the plain mean of the song figures.
    EXPECT_GT (std::abs (*albumLoudness - songAverage), 1.0);
}

TEST_F (Loudness, SilenceAndFilesThatAreNotAudioHaveNoLoudness)
{
    const auto silent = temp.file ("silent.wav");
    // JUCE leaves a new buffer's contents undefined, so clear() is what makes it silent.
    juce::AudioBuffer<float> silence (2, (int) rate * 3);
    silence.clear();
    ASSERT_TRUE (test::writeWavFile (silent, silence, rate));
    EXPECT_FALSE (Analysis::measureLoudness (formats, silent).has_value());

    const auto text = temp.file ("not audio.wav");
    // A file that starts like a WAV and holds nothing else.
    ASSERT_TRUE (text.replaceWithText ("RIFF but nothing more"));
    EXPECT_FALSE (Analysis::measureLoudness (formats, text).has_value());
    EXPECT_FALSE (Analysis::analyse (formats, text).loudness.has_value());
}

TEST (GatingHistogramBytes, DamagedStoredFormsAreRefused)
{
    GatingHistogram histogram;
    histogram.addBlock (-20.0);
    histogram.addBlock (-19.95);
    histogram.addBlock (-80.0);  // under the absolute gate
    // The block under the gate is left out of the count.
    EXPECT_EQ (histogram.blockCount(), 2);
    const auto bytes = histogram.toBytes();
    EXPECT_EQ (bytes.getSize(), 6u);

    // The first five of the six bytes must be refused.
    juce::MemoryBlock cut (bytes.getData(), 5);
    EXPECT_FALSE (GatingHistogram::fromBytes (cut).has_value());
    juce::MemoryBlock outOfRange (bytes);
    outOfRange[0] = (char) 0xff;
    // With these two values in the first two bytes the stored form must be refused.
    outOfRange[1] = (char) 0x7f;
    EXPECT_FALSE (GatingHistogram::fromBytes (outOfRange).has_value());
    juce::MemoryBlock twice (bytes);
    twice.append (bytes.getData(), bytes.getSize());
    // Two copies of a valid form in one block are refused too.
    EXPECT_FALSE (GatingHistogram::fromBytes (twice).has_value());
    // Empty bytes are accepted and give a histogram.
    EXPECT_TRUE (GatingHistogram::fromBytes ({}).has_value());
}
} // namespace
} // namespace zelvo

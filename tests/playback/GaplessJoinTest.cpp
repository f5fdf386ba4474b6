#include "DecoderFixtures.h"
#include "PlaybackSignals.h"

#include "playback/AudioEngine.h"
#include "support/AlsaCapture.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
using test::AlsaCapture;
namespace signals = test::signals;

constexpr double deviceRate = 48000.0;
constexpr double partSeconds = 2.0;
constexpr int parts = 3;

/** A sweep from 150 Hz to 1.5 kHz and back, with no period: every stretch of
    it matches itself at one place only, so a join that loses or repeats
    samples shows as an offset. */
juce::AudioBuffer<float> sweep (double rate)
{
    const int frames = (int) std::lround (parts * partSeconds * rate);
    juce::AudioBuffer<float> audio (2, frames);
    double phase = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        const double t = (double) i / frames;
        const double hz = 150.0 + 1350.0 * std::sin (juce::MathConstants<double>::pi * t);
        phase += juce::MathConstants<double>::twoPi * hz / rate;
        audio.setSample (0, i, 0.4f * (float) std::sin (phase));
        audio.setSample (1, i, 0.3f * (float) std::sin (1.5 * phase));
    }
    return audio;
}

juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& audio, int start, int length)
{
    juce::AudioBuffer<float> part (audio.getNumChannels(), length);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        part.copyFrom (ch, 0, audio, ch, start, length);
    return part;
}

struct Codec
{
    const char* name;
    const char* extension;
    double rate;                      // the files' sample rate
    std::vector<std::string> options; // ffmpeg's, empty: left as WAV
    int allowedJoinError;             // samples at the device rate
    bool lossless;
};

void PrintTo (const Codec& codec, std::ostream* os) { *os << codec.name; }

/** An engine on the captured device that plays a list of files as one
    queue, each primed to follow the one before as soon as that one starts. */
struct JoinedPlayback
{
    JoinedPlayback()
    {
        EXPECT_EQ (engine->openDevice (AlsaCapture::defaultDeviceState (deviceRate)), juce::String());
        engine->onFinished = [this] { finished = true; };
        engine->onJoined = [this] (juce::int64 tag)
        {
            joined.push_back (tag);
            primeFollowing ((size_t) tag + 1);
        };
    }

    juce::AudioBuffer<float> play (const std::vector<juce::File>& files, double crossfadeSeconds = 0.0)
    {
        queue = files;
        fade = crossfadeSeconds;
        EXPECT_TRUE (engine->load (queue.front(), 0.0));
        engine->play();
        primeFollowing (1);
        EXPECT_TRUE (test::waitUntil ([&] { return finished; }, 30000));
        engine.reset();
        return capture.captured();
    }

    void primeFollowing (size_t index)
    {
        if (index < queue.size())
            EXPECT_TRUE (engine->primeNext (queue[index], fade, (juce::int64) index));
    }

    AlsaCapture capture;
    std::unique_ptr<AudioEngine> engine = std::make_unique<AudioEngine>();
    std::vector<juce::File> queue;
    std::vector<juce::int64> joined;
    double fade = 0.0;
    bool finished = false;
};

class GaplessJoin : public ::testing::TestWithParam<Codec>
{
protected:
    juce::File encode (const juce::String& name, const juce::AudioBuffer<float>& audio)
    {
        const auto& codec = GetParam();
        const auto wav = folder.file (name + ".wav");
        EXPECT_TRUE (test::writeWavFile (wav, audio, codec.rate, 16));
        if (codec.options.empty())
            return wav;

        const auto out = folder.file (name + codec.extension);
        std::vector<std::string> arguments { test::DecoderFixtures::findProgram ("ffmpeg"), "-v", "error", "-y",
                                             "-i", wav.getFullPathName().toStdString() };
        arguments.insert (arguments.end(), codec.options.begin(), codec.options.end());
        arguments.push_back (out.getFullPathName().toStdString());
        test::Subprocess ffmpeg (arguments);
        EXPECT_EQ (ffmpeg.waitForExit (60000), std::optional<int> (0));
        return out;
    }

    test::TempFolder folder;
};

// Three parts of one sweep, each its own file, played as a queue: what the
// device plays must be the sweep played whole, with nothing lost or added
// at the joins; for lossless files sample for sample.
TEST_P (GaplessJoin, ThreePartsOfASweepPlayAsTheWholeSweep)
{
    const auto& codec = GetParam();
    const auto whole = sweep (codec.rate);
    const int partFrames = (int) std::lround (partSeconds * codec.rate);

    std::vector<juce::File> files;
    for (int i = 0; i < parts; ++i)
        files.push_back (encode ("part " + juce::String (i + 1), slice (whole, i * partFrames, partFrames)));
    const auto wholeFile = encode ("whole", whole);

    juce::AudioBuffer<float> reference;
    {
        JoinedPlayback once;
        reference = once.play ({ wholeFile });
    }
    JoinedPlayback split;
    const auto played = split.play (files);
    EXPECT_EQ (split.joined, (std::vector<juce::int64> { 1, 2 }));

    // Line the two captures up a second into the first part.
    const int probe = 8192;
    const int at = (int) deviceRate;
    const int referenceOnset = signals::firstAbove (reference, 0, 1.0e-3f);
    const int playedOnset = signals::firstAbove (played, 0, 1.0e-3f);
    ASSERT_GE (referenceOnset, 0);
    ASSERT_GE (playedOnset, 0);
    const auto base = signals::bestMatch (played, 0, playedOnset + at - 4000, playedOnset + at + 4000,
                                          reference, 0, referenceOnset + at, probe);
    ASSERT_GT (base.correlation, 0.99);
    const int shift = base.offset - (referenceOnset + at);

    // Just after each join the split capture is where the whole one is.
    for (int join = 1; join < parts; ++join)
    {
        SCOPED_TRACE ("join " + juce::String (join));
        const int where = referenceOnset + (int) std::lround (join * partSeconds * deviceRate) + 64;
        const auto match = signals::bestMatch (played, 0, where + shift - 3000, where + shift + 3000, reference, 0, where, 2048);
        EXPECT_GT (match.correlation, 0.95);
        EXPECT_LE (std::abs (match.offset - (where + shift)), codec.allowedJoinError);
    }

    const int end = referenceOnset + (int) (parts * partSeconds * deviceRate) - 2000;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (signals::longestSilence (played, ch, playedOnset + 2000, end + shift), (int) (deviceRate / 1000)) << ch;

    if (codec.lossless)
    {
        // Lossless: the same samples, from past the fade-in to the end.
        const int from = referenceOnset + 4800;
        const int length = end - from;
        EXPECT_LT (test::maxDifference (played, from + shift, reference, from, length), 1.0e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P (Codecs, GaplessJoin, ::testing::Values (
    // Through the resampler: 44.1 kHz files on the 48 kHz device.
    Codec { "flac", ".flac", 44100.0, { "-c:a", "flac" }, 0, true },
    Codec { "wav48k", ".wav", 48000.0, {}, 0, true },
    // With the LAME header's delay and padding: exact.
    Codec { "mp3", ".mp3", 44100.0, { "-c:a", "libmp3lame", "-b:a", "192k" }, 0, false },
    Codec { "aac", ".m4a", 44100.0, { "-c:a", "aac", "-b:a", "192k" }, 48, false },
    Codec { "opus", ".opus", 48000.0, { "-c:a", "libopus", "-b:a", "160k" }, 48, false }),
    [] (const auto& info) { return std::string (info.param.name); });

// A crossfade lowers the first song along a cosine and raises the next along
// a sine over the chosen time, so that their power stays level; a next song
// of another rate is converted to the first one's and fades the same way.
TEST (GaplessJoinCrossfade, FollowsTheEqualPowerCurves)
{
    for (const double secondRate : { deviceRate, 44100.0 })
    {
        SCOPED_TRACE (secondRate);
        test::TempFolder folder;
        const auto first = folder.file ("first.wav");
        const auto second = folder.file ("second.wav");
        ASSERT_TRUE (test::writeWavFile (first, signals::tone (440.0, 0.5f, 4.0, deviceRate), deviceRate, 32));
        ASSERT_TRUE (test::writeWavFile (second, signals::tone (660.0, 0.5f, 4.0, secondRate), secondRate, 32));

        JoinedPlayback playback;
        const auto played = playback.play ({ first, second }, 2.0);
        EXPECT_EQ (playback.joined, (std::vector<juce::int64> { 1 }));

        const int onset = signals::firstAbove (played, 0, 1.0e-3f);
        ASSERT_GE (onset, 0);
        // Both songs last 4 s and overlap for the last 2 s of the first.
        const int fadeStart = onset + (int) (2.0 * deviceRate);
        const int fadeLength = (int) (2.0 * deviceRate);
        EXPECT_NEAR (signals::lastAbove (played, 0, 1.0e-3f) - onset, 6.0 * deviceRate, 0.01 * deviceRate);

        const int window = 2400;
        for (double t = 0.1; t < 0.95; t += 0.2)
        {
            SCOPED_TRACE (t);
            const int start = fadeStart + (int) (t * fadeLength) - window / 2;
            const double angle = t * juce::MathConstants<double>::halfPi;
            EXPECT_NEAR (signals::toneAmplitude (played, 0, start, window, 440.0, deviceRate), 0.5 * std::cos (angle), 0.03);
            EXPECT_NEAR (signals::toneAmplitude (played, 0, start, window, 660.0, deviceRate), 0.5 * std::sin (angle), 0.03);
        }
        // After the fade the next song plays on at its own pitch and level.
        const int after = fadeStart + fadeLength + (int) (0.5 * deviceRate);
        EXPECT_NEAR (signals::toneAmplitude (played, 0, after, window, 660.0, deviceRate), 0.5, 0.02);
    }
}
} // namespace
} // namespace zelvo

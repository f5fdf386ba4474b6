#include "playback/SpeedProcessor.h"

#include "AllocationCounter.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace zelvo
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** A song in memory behind the same source interface the engine's read-ahead
    buffer offers, and a speed processor playing it. */
struct Rig
{
    Rig (double fileRate, double deviceRate, double seconds, const std::function<float (double)>& wave, int blockSize = 512)
        : song (2, (int) (seconds * fileRate)), source (song, false), block (blockSize)
    {
        for (int i = 0; i < song.getNumSamples(); ++i)
        {
            const float v = wave ((double) i / fileRate);
            song.setSample (0, i, v);
            song.setSample (1, i, v);
        }
        speed.setSource (&source, fileRate);
        speed.prepare (deviceRate, blockSize);
        speed.seek (0);
    }

    /** Renders about `seconds` of device audio in blocks; returns the left channel. */
    std::vector<float> play (double seconds)
    {
        return playFrames ((int) std::lround (seconds * speed.deviceSampleRate()));
    }

    std::vector<float> playFrames (int frames)
    {
        juce::AudioBuffer<float> buffer (2, block);
        std::vector<float> left;
        left.reserve ((size_t) frames);

        for (int done = 0; done < frames; done += block)
        {
            const int n = juce::jmin (block, frames - done);
            speed.process (buffer, 0, n);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }
        return left;
    }

    double playheadSeconds() const { return speed.playhead() / speed.fileSampleRate(); }

    juce::AudioBuffer<float> song;
    juce::MemoryAudioSource source;
    SpeedProcessor speed;
    int block;
};

std::function<float (double)> tone (double frequency, float amplitude = 0.5f)
{
    return [=] (double t) { return amplitude * (float) std::sin (twoPi * frequency * t); };
}

/** A tone that stops dead at `stopAt` seconds: a marker whose position in
    the output shows where playback really is in the song. */
std::function<float (double)> toneUntil (double frequency, double stopAt)
{
    return [=] (double t) { return t < stopAt ? 0.5f * (float) std::sin (twoPi * frequency * t) : 0.0f; };
}

std::vector<float> slice (const std::vector<float>& x, double fromSeconds, double toSeconds, double rate)
{
    return { x.begin() + (long) (fromSeconds * rate), x.begin() + (long) (toSeconds * rate) };
}

/** Output time in seconds where a half-amplitude tone of 0.5 stops, searched from `after`. */
double stopTime (const std::vector<float>& out, double rate, double after)
{
    const double halfMeanSquare = 0.5 * (0.5 * 0.5 / 2.0);
    const long at = test::meanSquareFallsBelow (out, halfMeanSquare, 96, (std::size_t) (after * rate));
    return at < 0 ? -1.0 : (double) at / rate;
}

TEST (SpeedProcessorTest, ConvertsTheFileRateToTheDeviceRateAtSpeedOne)
{
    struct Case
    {
        double fileRate, deviceRate;
    };

    for (const auto c : { Case { 44100, 48000 }, Case { 48000, 44100 }, Case { 96000, 48000 }, Case { 22050, 48000 } })
    {
        Rig rig (c.fileRate, c.deviceRate, 4.0, tone (1000.0));
        const auto out = rig.play (3.0);
        const auto steady = slice (out, 0.1, 3.0, c.deviceRate);

        EXPECT_NEAR (test::dominantFrequency (steady, c.deviceRate), 1000.0, 0.02) << c.fileRate << " -> " << c.deviceRate;
        EXPECT_NEAR (test::amplitudeAt (steady, 1000.0, c.deviceRate), 0.5, 0.5 * 0.001) << c.fileRate;
        EXPECT_FALSE (rig.speed.isStretching());
        EXPECT_NEAR (rig.speed.playhead(), out.size() * c.fileRate / c.deviceRate, 1e-6 * c.fileRate);
    }
}

TEST (SpeedProcessorTest, SpeedChangesTempoAndPitchOnlyWithoutKeylock)
{
    struct Case
    {
        bool keylock;
        double expectedFrequency;
    };

    for (const auto c : { Case { false, 1250.0 }, Case { true, 1000.0 } })
    {
        const double device = 48000.0;
        Rig rig (44100.0, device, 10.0, toneUntil (1000.0, 6.0));
        rig.speed.setKeylock (c.keylock);
        rig.speed.setSpeed (1.25);

        const auto out = rig.play (6.0);

        EXPECT_EQ (rig.speed.isStretching(), c.keylock);
        EXPECT_NEAR (test::dominantFrequency (slice (out, 0.5, 4.5, device), device), c.expectedFrequency, 0.05)
            << "keylock " << c.keylock;
        // 1.25 s of the song per second, both by the playhead and by the audio:
        // the tone that stops at 6 s in the song stops at 4.8 s.
        EXPECT_NEAR (rig.playheadSeconds(), 6.0 * 1.25, 1e-6) << "keylock " << c.keylock;
        EXPECT_NEAR (stopTime (out, device, 4.5), 4.8, 0.003) << "keylock " << c.keylock;
    }
}

TEST (SpeedProcessorTest, SwitchingKeylockWhilePlayingIsSeamless)
{
    // A tone played at 1.2 with keylock turned on and off again: at each switch
    // the block cross-fades between the two sounds without a click or a gap,
    // and playback continues from where the listener was.
    const double device = 48000.0;
    for (const bool startLocked : { false, true })
    {
        Rig rig (44100.0, device, 10.0, toneUntil (440.0, 4.2));
        rig.speed.setSpeed (1.2);
        rig.speed.setKeylock (startLocked);

        auto out = rig.play (1.0);
        rig.speed.setKeylock (! startLocked);
        const auto second = rig.play (1.0);
        out.insert (out.end(), second.begin(), second.end());
        rig.speed.setKeylock (startLocked);
        const auto third = rig.play (2.0);
        out.insert (out.end(), third.begin(), third.end());

        // The steepest step a 0.5 tone at 440 x 1.2 Hz can take.
        const float toneStep = (float) (2.0 * 0.5 * std::sin (juce::MathConstants<double>::pi * 528.0 / device));
        EXPECT_LT (test::largestStep (out, 480, (size_t) (3.3 * device)), 1.2f * toneStep) << "starting locked " << startLocked;

        // The two sounds of a cross-fade are the same moment of the song, so
        // they add up instead of cancelling: no dip in level.
        const double steady = test::rms (out, 24000, 48000);
        for (const double switchAt : { 1.0, 2.0 })
            for (double t = switchAt - 0.02; t < switchAt + 0.08; t += 256.0 / device)
                EXPECT_GT (test::rms (out, (size_t) (t * device), (size_t) (t * device) + 256), 0.7 * steady)
                    << "dip at " << t << " s, starting locked " << startLocked;

        // 4.2 s of song at 1.2x ends at 3.5 s of output, whichever mode came
        // last. (Leaving keylock replays the rewound stretch of audio, already
        // converted for speed 1, at speed 1: the song falls about 10 ms behind
        // the playhead. Without the rewind it would run some 55 ms ahead.)
        EXPECT_NEAR (stopTime (out, device, 3.3), 3.5, 0.015) << "starting locked " << startLocked;
        EXPECT_NEAR (rig.playheadSeconds(), 4.0 * 1.2, 1e-6);
    }
}

TEST (SpeedProcessorTest, SeekWhileStretchingStartsAtTheSoughtPosition)
{
    // 500 Hz up to 4 s, then 1500 Hz until 4.5 s, then silence.
    const double device = 48000.0;
    Rig rig (44100.0, device, 8.0, [] (double t)
             {
                 const double f = t < 4.0 ? 500.0 : 1500.0;
                 return t < 4.5 ? 0.5f * (float) std::sin (twoPi * f * t) : 0.0f;
             });
    rig.speed.setSpeed (1.25);
    rig.speed.setKeylock (true);
    rig.play (1.0);
    ASSERT_TRUE (rig.speed.isStretching());

    rig.speed.seek (4 * 44100);
    EXPECT_DOUBLE_EQ (rig.speed.playhead(), 4.0 * 44100.0);

    const auto out = rig.play (1.0);
    const auto firstBlocks = slice (out, 0.0, 2048.0 / device, device);
    EXPECT_LT (test::amplitudeAt (firstBlocks, 500.0, device), 0.01) << "audio from before the seek";
    EXPECT_GT (test::amplitudeAt (firstBlocks, 1500.0, device), 0.2);
    EXPECT_NEAR (stopTime (out, device, 0.2), 0.5 / 1.25, 0.005);
}

TEST (SpeedProcessorTest, SpeedWithinAMillionthOfOneDoesNotStretch)
{
    struct Case
    {
        double speed;
        bool stretches;
    };

    const double device = 48000.0;
    Rig reference (44100.0, device, 3.0, tone (700.0));
    const auto unstretched = reference.play (2.0);

    for (const auto c : { Case { 0.999999, false }, Case { 1.000001, false }, Case { 0.99999, true }, Case { 1.00001, true } })
    {
        Rig rig (44100.0, device, 3.0, tone (700.0));
        rig.speed.setKeylock (true);
        rig.speed.setSpeed (c.speed);
        const auto out = rig.play (2.0);

        EXPECT_EQ (rig.speed.isStretching(), c.stretches) << c.speed;
        EXPECT_EQ (out == unstretched, ! c.stretches) << c.speed;
        EXPECT_NEAR (rig.speed.playhead(), out.size() * 44100.0 / device * c.speed, 1e-3) << c.speed;
    }
}

TEST (SpeedProcessorTest, OutputDoesNotDependOnTheDeviceBlockSize)
{
    // Blocks longer than the processor renders in one go included. Only the
    // first block, which cross-fades into the stretched sound, may differ.
    constexpr int firstBlockMax = 6000;
    for (const bool keylock : { false, true })
    {
        std::vector<float> first;
        for (const int block : { 512, 97, 4096, firstBlockMax })
        {
            Rig rig (44100.0, 48000.0, 4.0, tone (330.0), block);
            rig.speed.setKeylock (keylock);
            rig.speed.setSpeed (1.3);
            auto out = rig.playFrames (96000);
            out.erase (out.begin(), out.begin() + firstBlockMax);
            if (first.empty())
            {
                first = out;
                continue;
            }

            if (! keylock)
            {
                EXPECT_EQ (out, first) << "block " << block;
                continue;
            }

            // The stretcher's rounding depends a little on how its input
            // arrives (differences near -60 dB); a stream shifted by even a
            // quarter of a frame would differ far more.
            float largestDifference = 0.0f;
            for (size_t i = 0; i < out.size(); ++i)
                largestDifference = std::max (largestDifference, std::abs (out[i] - first[i]));
            EXPECT_LT (largestDifference, 0.005f) << "block " << block;
        }
    }
}

TEST (SpeedProcessorTest, DeviceRestartResumesAtThePlayhead)
{
    Rig rig (44100.0, 48000.0, 6.0, toneUntil (800.0, 3.0));
    rig.speed.setSpeed (1.1);
    rig.play (1.0);
    const double before = rig.speed.playhead();

    rig.speed.prepare (44100.0, 256);
    EXPECT_EQ (rig.speed.playhead(), std::floor (before));

    const auto out = rig.play (2.5);
    const double songLeft = 3.0 - std::floor (before) / 44100.0;
    EXPECT_NEAR (stopTime (out, 44100.0, 0.5), songLeft / 1.1, 0.003);
}

TEST (SpeedProcessorTest, FillsTwoChannelsAndClearsTheRest)
{
    Rig rig (44100.0, 48000.0, 2.0, tone (440.0));
    juce::AudioBuffer<float> buffer (4, 512);
    buffer.clear();
    for (int i = 0; i < 512; ++i)
        buffer.setSample (2, i, 1.0f), buffer.setSample (3, i, -1.0f);

    rig.speed.process (buffer, 0, 512);
    rig.speed.process (buffer, 0, 512);

    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.4f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
    EXPECT_EQ (buffer.getMagnitude (2, 0, 512), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (3, 0, 512), 0.0f);

    juce::AudioBuffer<float> mono (1, 512);
    rig.speed.process (mono, 0, 512);
    EXPECT_GT (mono.getMagnitude (0, 0, 512), 0.4f);
}

TEST (SpeedProcessorTest, WithoutASourceItPlaysSilence)
{
    SpeedProcessor speed;
    speed.prepare (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    for (const bool keylock : { true, false })
    {
        speed.setKeylock (keylock);
        speed.setSpeed (1.5);
        for (int i = 0; i < 20; ++i)
        {
            buffer.applyGain (0.0f);
            buffer.setSample (0, 0, 1.0f);
            speed.process (buffer, 0, 512);
            ASSERT_EQ (buffer.getMagnitude (0, 512), 0.0f);
        }
    }
}

TEST (SpeedProcessorTest, PlaybackDoesNotAllocate)
{
    Rig rig (44100.0, 48000.0, 30.0, tone (440.0));
    juce::AudioBuffer<float> buffer (2, 512);
    rig.play (0.2);

    const test::ScopedAllocationCounter counter;
    for (const double s : { 1.0, 1.2, 0.8, 2.0, 0.5, 1.0, 3.9 })
        for (const bool keylock : { true, false, true })
        {
            rig.speed.setSpeed (s);
            rig.speed.setKeylock (keylock);
            for (int i = 0; i < 40; ++i)
                rig.speed.process (buffer, 0, i % 2 == 0 ? 512 : 100);
            rig.speed.seek (44100 * 3);
            for (int i = 0; i < 10; ++i)
                rig.speed.process (buffer, 0, 512);
        }
    EXPECT_EQ (counter.count(), 0);
}
} // namespace
} // namespace zelvo

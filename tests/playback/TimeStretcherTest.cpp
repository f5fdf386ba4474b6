#include "playback/TimeStretcher.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
constexpr double rate = 48000.0;

/** Tones with noise bursts: the stretcher's hop timing reacts to onsets. */
std::vector<float> music (double seconds)
{
    juce::Random random (11);
    std::vector<float> x ((size_t) (seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / rate;
        const bool burst = std::fmod (t, 0.37) < 0.004;
        x[i] = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 196.0 * t)
             + (burst ? 0.8f : 0.02f) * (random.nextFloat() * 2.0f - 1.0f);
    }
    return x;
}

/** A stretcher primed at the start of `input` and fed from it the way the
    speed processor feeds it: n output frames take n x speed input frames,
    the fraction carried from block to block. */
struct Playback
{
    Playback (const std::vector<float>& source, double playbackSpeed, int maxBlock)
        : input (source), speed (playbackSpeed), left ((size_t) maxBlock), right ((size_t) maxBlock)
    {
        stretcher.configure (2, rate, maxBlock);
        stretcher.setSpeed (speed);
        const float* start[2] = { input.data(), input.data() };
        readPos = stretcher.outputSeekLength (speed);
        stretcher.outputSeek (start, readPos);
    }

    /** The next n frames of the left channel. */
    const float* next (int n)
    {
        const double x = n * speed + fraction;
        const int c = (int) x;
        fraction = x - c;
        EXPECT_LE (readPos + c, (int) input.size());

        const float* in[2] = { input.data() + readPos, input.data() + readPos };
        float* out[2] = { left.data(), right.data() };
        stretcher.process (in, c, out, n);
        readPos += c;
        return left.data();
    }

    const std::vector<float>& input;
    const double speed;
    TimeStretcher stretcher;
    std::vector<float> left, right;
    int readPos = 0;
    double fraction = 0.0;
};

TEST (TimeStretcherTest, DeliversEveryFrameAtAnySpeedWithoutDrifting)
{
    // Device blocks of any length at speeds across the whole range: the
    // latencies it reports must cover its look-ahead (no frame is ever
    // missing), and its output must keep pace with the ratio (the backlog
    // neither grows nor shrinks over time).
    const auto input = music (40.0);
    juce::Random blocks (5);

    for (const double speed : { 0.25, 0.5, 0.8, 1.25, 2.0, 4.0 })
    {
        Playback playback (input, speed, 2048);
        int produced = 0, earlyBacklog = -1, lateBacklog = 0;

        while (produced < (int) (8.0 * rate))
        {
            const int n = 16 + blocks.nextInt (2033);
            playback.next (n);
            produced += n;

            if (produced > (int) rate && earlyBacklog < 0)
                earlyBacklog = playback.stretcher.bufferedFrames();
            lateBacklog = playback.stretcher.bufferedFrames();
        }

        EXPECT_EQ (playback.stretcher.underrunFrames(), 0) << "speed " << speed;
        EXPECT_NEAR (lateBacklog, earlyBacklog, 2048 + playback.stretcher.outputLatency()) << "speed " << speed;
    }
}

TEST (TimeStretcherTest, OutputStartsAtTheFirstPrimingFrame)
{
    // A tone that stops 1 s into the priming input stops 1 s / speed into the
    // output, whatever the stretcher's internal delays. (Far from 1 the
    // stretcher itself blurs where a tone ends by tens of milliseconds, so the
    // speeds stay in the range the pitch control offers.)
    std::vector<float> input ((size_t) (6.0 * rate), 0.0f);
    for (size_t i = 0; i < (size_t) rate; ++i)
        input[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 600.0 * (double) i / rate);

    for (const double speed : { 0.8, 0.9, 1.2, 1.5 })
    {
        Playback playback (input, speed, 512);
        std::vector<float> out;
        while (out.size() < (size_t) (2.5 * rate))
        {
            const float* block = playback.next (512);
            out.insert (out.end(), block, block + 512);
        }

        const double halfMeanSquare = 0.5 * 0.125;
        const long stop = test::meanSquareFallsBelow (out, halfMeanSquare, 96, (size_t) (0.3 * rate));
        EXPECT_NEAR ((double) stop / rate, 1.0 / speed, 0.008) << "speed " << speed;
        EXPECT_EQ (playback.stretcher.underrunFrames(), 0);
    }
}
} // namespace
} // namespace zelvo

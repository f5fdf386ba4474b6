#pragma once

namespace zelvo
{
/** Windowed-sinc interpolation of a stereo stream at any ratio: a sinc with
    100 zero crossings on each side under a Hann window (200 taps), the kernel
    of JUCE's WindowedSincInterpolator.

    That interpolator computes every tap of every channel one at a time with
    data-dependent branches; converting a 44.1 kHz stereo stream to 48 kHz it
    runs at about 20x real time on our test machine, far too slow for a
    render path that also equalises and time-stretches. This one reads the kernel from a
    polyphase table (256 phases, linearly interpolated, which is finer than
    JUCE's table), shares each output frame's 200 coefficients between both
    channels and runs a branch-free multiply-add loop the compiler vectorises;
    bench/bench_render_chain.cpp compares the two.

    There is no internal history: the caller keeps `historyFrames` frames
    before the current position readable, so a stream restarted after a seek
    is read at its first frame without the 100-frame delay of a push-style
    interpolator. Real-time safe: no allocation, no locks. */
class SincResampler
{
public:
    static constexpr int halfWidth = 100;
    static constexpr int numTaps = 2 * halfWidth;

    /** Frames before the current position that every call may read. */
    static constexpr int historyFrames = halfWidth - 1;

    SincResampler();

    /** Starts again at a whole input frame (after a discontinuity). */
    void reset() noexcept { position = 0.0; }
    /** Starts at `fraction` (0 ... 1) of a frame past a whole input frame,
        for a stream read from any position. */
    void setPhase (double fraction) noexcept { position = fraction >= 0.0 && fraction < 1.0 ? fraction : 0.0; }

    /** Input frames (from the current position) that `process` reads to make
        `numOutputFrames` frames at `ratio`. */
    static int framesNeeded (double ratio, int numOutputFrames) noexcept;

    /** Makes `numOutputFrames` frames for two channels, taking `ratio` input
        frames per output frame. input[c] points at the current position, with
        `historyFrames` frames readable before it and framesNeeded() from it.
        Returns the number of whole input frames consumed; the fractional part
        is carried to the next call. */
    int process (double ratio, const float* const* input, float* const* output, int numOutputFrames) noexcept;

private:
    double position = 0.0; // fraction of a frame past the current position, 0 ... 1
};
} // namespace zelvo

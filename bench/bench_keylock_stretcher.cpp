// Measures the keylock time-stretcher set-ups against each other: CPU per
// 512-frame block (mean and worst), latency, pitch error on a multi-sine and
// onset timing error on a click train. The figures decide
// TimeStretcher::chosenEngine.
//
//   build/bench/bench_keylock_stretcher
#include "playback/TimeStretcher.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace
{
using zelvo::TimeStretcher;

// Sample rate of every test signal and of the stretcher's configuration.
constexpr double rate = 48000.0;
// Output frames asked of the stretcher per process call.
constexpr int blockFrames = 512;
constexpr double pi = 3.14159265358979323846;

// Label shown next to each run; any value outside the four engines prints "?".
const char* engineName (TimeStretcher::Engine engine)
{
    switch (engine)
    {
        case TimeStretcher::Engine::faster:            return "R2";
        case TimeStretcher::Engine::fasterShortWindow: return "R2 short window";
        case TimeStretcher::Engine::finer:             return "R3";
        case TimeStretcher::Engine::finerShortWindow:  return "R3 short window";
    }
    return "?";
}

/** CPU time of the calling thread: on a shared machine wall-clock time would
    also count whatever else runs. */
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
}

/** A stereo signal, one vector per channel. */
struct Signal
{
    std::vector<float> left, right;
    // Both channels are built with the same length, so the left one gives the frame count.
    int frames() const { return (int) left.size(); }
};

// The tones that multiSine sums and that worstPitchErrorCents measures one by one; six partials at
// 0.12 keep the sum within ±0.72.
const double partials[] = { 147.0, 331.0, 587.0, 1109.0, 2489.0, 4186.0 };

Signal multiSine (double seconds)
{
    Signal s;
    const int n = (int) (seconds * rate);
    s.left.resize ((size_t) n);
    s.right.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        double v = 0.0;
        for (const double f : partials)
            v += 0.12 * std::sin (2.0 * pi * f * i / rate);
        s.left[(size_t) i] = s.right[(size_t) i] = (float) v;
    }
    return s;
}

constexpr double clickInterval = 0.25; // seconds
constexpr double firstClick = 0.5;

/** Short decaying noise bursts every 250 ms. */
Signal clickTrain (double seconds)
{
    Signal s;
    const int n = (int) (seconds * rate);
    s.left.assign ((size_t) n, 0.0f);
    juce::Random random (7);
    // Bursts start at 0.5 s and repeat every 0.25 s, ending 0.1 s before the end so each 480-frame
    // (10 ms) burst fits. Each burst decays with a time constant of 60 frames, and the fixed seed
    // makes the bursts the same on every run.
    for (double t = firstClick; t < seconds - 0.1; t += clickInterval)
    {
        const int at = (int) std::lround (t * rate);
        for (int j = 0; j < 480; ++j)
            s.left[(size_t) (at + j)] += 0.8f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-j / 60.0f);
    }
    s.right = s.left;
    return s;
}

/** Music-like load for the CPU figures: partials, noise and clicks, different per channel. */
Signal mixture (double seconds)
{
    // Starts from the same click train and adds a 330 Hz tone on the left, a 523 Hz tone on the
    // right, and noise with its own seed.
    Signal s = clickTrain (seconds);
    juce::Random random (3);
    for (int i = 0; i < s.frames(); ++i)
    {
        s.left[(size_t) i] += 0.2f * (float) std::sin (2.0 * pi * 330.0 * i / rate) + 0.05f * random.nextFloat();
        s.right[(size_t) i] += 0.2f * (float) std::sin (2.0 * pi * 523.0 * i / rate) + 0.05f * random.nextFloat();
    }
    return s;
}

/** Plays `in` from its start through a primed stretcher at `speed` and returns the left output. */
std::vector<float> stretchAll (TimeStretcher& stretcher, const Signal& in, double speed, int outputFrames)
{
    // The stretcher is primed with the first `seek` input frames, and reading continues from
    // there.
    stretcher.setSpeed (speed);
    const int seek = stretcher.outputSeekLength (speed);
    const float* start[2] = { in.left.data(), in.right.data() };
    stretcher.outputSeek (start, seek);

    std::vector<float> outLeft ((size_t) outputFrames), outRight ((size_t) outputFrames);
    int readPos = seek;
    double fraction = 0.0;

    // Each block consumes blockFrames × speed input frames, with the fraction carried forward: at
    // 1.1 that is 563.2, so four blocks take 563 and the fifth 564. If the input runs out, the
    // loop stops and the rest of the output stays zero.
    for (int done = 0; done + blockFrames <= outputFrames; done += blockFrames)
    {
        const double x = blockFrames * speed + fraction;
        const int c = (int) x;
        fraction = x - c;
        if (readPos + c > in.frames())
            break;
        const float* inputs[2] = { in.left.data() + readPos, in.right.data() + readPos };
        float* outputs[2] = { outLeft.data() + done, outRight.data() + done };
        stretcher.process (inputs, c, outputs, blockFrames);
        readPos += c;
    }
    return outLeft;
}

/** Frequency of the strongest component near `expected`, from a Hann-windowed
    FFT with parabolic interpolation of the log magnitude. */
double measureFrequency (const std::vector<float>& spectrum, int fftSize, double expected)
{
    // With 65,536 points each bin is 0.732 Hz wide, so 147 Hz lands near bin 201 and the ±8-bin
    // search covers about ±5.9 Hz.
    const double binWidth = rate / fftSize;
    const int centre = (int) std::lround (expected / binWidth);
    int best = centre;
    for (int b = centre - 8; b <= centre + 8; ++b)
        if (spectrum[(size_t) b] > spectrum[(size_t) best])
            best = b;

    const double a = std::log (spectrum[(size_t) best - 1] + 1e-20);
    const double m = std::log (spectrum[(size_t) best] + 1e-20);
    const double c = std::log (spectrum[(size_t) best + 1] + 1e-20);
    // This is the vertex of the parabola through the three log magnitudes; when the middle one is
    // the largest, it lies within half a bin of the peak bin.
    const double offset = 0.5 * (a - c) / (a - 2.0 * m + c);
    return (best + offset) * binWidth;
}

double worstPitchErrorCents (TimeStretcher& stretcher)
{
    // 65,536 points is about 1.37 s at 48 kHz; JUCE's frequency-only transform works in place on
    // an array twice the FFT size, hence data's length.
    constexpr int order = 16;
    constexpr int fftSize = 1 << order;
    const Signal tone = multiSine (6.0);
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window ((size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    double worst = 0.0;

    for (const double speed : { 0.8, 0.9, 1.1, 1.25 })
    {
        // Four seconds of output per speed; the analysed span runs from 1 s to about 2.37 s.
        const auto out = stretchAll (stretcher, tone, speed, (int) (4.0 * rate));
        // Analyse well after the start.
        std::vector<float> data ((size_t) (2 * fftSize), 0.0f);
        std::copy (out.begin() + (int) rate, out.begin() + (int) rate + fftSize, data.begin());
        window.multiplyWithWindowingTable (data.data(), (size_t) fftSize);
        fft.performFrequencyOnlyForwardTransform (data.data());

        for (const double f : partials)
        {
            const double measured = measureFrequency (data, fftSize, f);
            // For example, 1110 Hz measured against 1109 Hz is about 1.56 cents; the result is the
            // largest error over four speeds and six partials.
            worst = std::max (worst, std::abs (1200.0 * std::log2 (measured / f)));
        }
    }
    return worst;
}

/** First frame from `from` where the 1 ms energy envelope passes a quarter of
    the burst's peak, searched within `span` frames. */
double onsetNear (const std::vector<float>& x, int from, int span)
{
    // 48 frames is 1 ms; the search range is clipped so that each window stays inside x.
    const int window = 48;
    std::vector<double> envelope;
    double peak = 0.0;
    for (int i = juce::jmax (0, from); i < juce::jmin ((int) x.size() - window, from + span); ++i)
    {
        double e = 0.0;
        for (int j = 0; j < window; ++j)
            e += (double) x[(size_t) (i + j)] * x[(size_t) (i + j)];
        envelope.push_back (e);
        peak = std::max (peak, e);
    }
    for (size_t i = 0; i < envelope.size(); ++i)
        if (envelope[i] >= 0.25 * peak)
            return juce::jmax (0, from) + (double) i;
    return -1.0;
}

struct OnsetError
{
    double meanMs = 0.0, worstMs = 0.0;
};

OnsetError onsetTimingError (TimeStretcher& stretcher)
{
    const Signal clicks = clickTrain (8.0);
    // The detector's offset on the unstretched signal (found onset minus true burst start near 0.5
    // s) is added to every expected position, so the detector's own bias cancels out.
    const double reference = onsetNear (clicks.left, (int) ((firstClick - 0.1) * rate), (int) (0.2 * rate)) - firstClick * rate;
    double total = 0.0, worst = 0.0;
    int count = 0;

    for (const double speed : { 0.8, 1.25 })
    {
        const auto out = stretchAll (stretcher, clicks, speed, (int) (5.0 * rate));
        // Clicks are checked from 0.75 s while t / speed stays under 4.5 s, which keeps each 0.2 s
        // search inside the 5 s output. At 1.25 with a zero offset, the click at 1.0 s is expected
        // at 38,400 frames.
        for (double t = firstClick + clickInterval; (t / speed) < 4.5; t += clickInterval)
        {
            const double expected = (t * rate + reference) / speed;
            const double found = onsetNear (out, (int) (expected - 0.1 * rate), (int) (0.2 * rate));
            const double errorMs = std::abs (found - expected) * 1000.0 / rate;
            total += errorMs;
            worst = std::max (worst, errorMs);
            ++count;
        }
    }
    return { total / count, worst };
}

void keylockStretcher (benchmark::State& state)
{
    // The engine arrives as the integer given to Arg at registration.
    const auto engine = (TimeStretcher::Engine) state.range (0);
    const double speed = 1.2;
    state.SetLabel (engineName (engine));

    TimeStretcher stretcher (engine);
    stretcher.configure (2, rate, blockFrames);

    // Quality is measured once per call, outside the timing loop, on the same stretcher, which is
    // then primed again below for the CPU measurement.
    const double cents = worstPitchErrorCents (stretcher);
    const auto onset = onsetTimingError (stretcher);

    const Signal music = mixture (30.0);
    stretcher.setSpeed (speed);
    const int seek = stretcher.outputSeekLength (speed);
    const float* start[2] = { music.left.data(), music.right.data() };
    stretcher.outputSeek (start, seek);
    // Only underruns in the timed blocks are counted.
    const auto underrunsBefore = stretcher.underrunFrames();

    std::vector<float> outLeft (blockFrames), outRight (blockFrames);
    float* outputs[2] = { outLeft.data(), outRight.data() };
    int readPos = seek;
    double fraction = 0.0;
    double totalSeconds = 0.0;
    std::vector<double> blockSeconds;
    // Room for about a million block times, so push_back rarely reallocates inside the timed loop.
    blockSeconds.reserve (1 << 20);

    for (auto _ : state)
    {
        const double x = blockFrames * speed + fraction;
        const int c = (int) x;
        fraction = x - c;
        if (readPos + c > music.frames())
            readPos = seek; // loop the material; the stretcher does not care
        const float* inputs[2] = { music.left.data() + readPos, music.right.data() + readPos };

        // Only the process call is timed, not the loop's bookkeeping.
        const double began = threadSeconds();
        stretcher.process (inputs, c, outputs, blockFrames);
        const double seconds = threadSeconds() - began;

        readPos += c;
        totalSeconds += seconds;
        blockSeconds.push_back (seconds);
        benchmark::DoNotOptimize (outLeft.data());
    }

    // Per-block CPU time: the 99.9th percentile shows the stretcher's own
    // bursts; the worst block also catches cache and frequency disturbances.
    std::sort (blockSeconds.begin(), blockSeconds.end());
    const auto blocks = (double) blockSeconds.size();
    state.counters["mean_us"] = 1e6 * totalSeconds / blocks;
    // With 100,000 blocks this takes index 99,899 of the sorted times.
    state.counters["p999_us"] = 1e6 * blockSeconds[(size_t) (0.999 * (blocks - 1))];
    state.counters["worst_us"] = 1e6 * blockSeconds.back();
    // Each block is 512 / 48,000 s of output: 10,000 blocks make 106.7 s, and at 0.5 s of CPU that
    // is about 213 times real time.
    state.counters["x_realtime"] = blockFrames / rate * blocks / totalSeconds;
    // An output seek length of 4,800 frames would report 100 ms.
    state.counters["latency_ms"] = 1000.0 * stretcher.outputSeekLength (speed) / rate;
    state.counters["pitch_cents"] = cents;
    state.counters["onset_mean_ms"] = onset.meanMs;
    state.counters["onset_worst_ms"] = onset.worstMs;
    state.counters["underrun_frames"] = (double) (stretcher.underrunFrames() - underrunsBefore);
}
} // namespace

// One run per engine, with times in microseconds and at least 3 s each.
BENCHMARK (keylockStretcher)
    ->Arg ((int) TimeStretcher::Engine::faster)
    ->Arg ((int) TimeStretcher::Engine::fasterShortWindow)
    ->Arg ((int) TimeStretcher::Engine::finer)
    ->Arg ((int) TimeStretcher::Engine::finerShortWindow)
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (3.0);

BENCHMARK_MAIN();

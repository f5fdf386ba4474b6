// The render chain after decoding: the speed processor (44.1 kHz song to a
// 48 kHz device) and the equaliser with a preset, in 512-frame device blocks.
// x_realtime is seconds of audio rendered per second of CPU time.
// Goals: at least 200x with keylock idle, at least 25x with keylock at 1.2.
//
//   build/bench/bench_render_chain
#include "playback/Equaliser.h"
#include "playback/SpeedProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

namespace
{
constexpr double fileRate = 44100.0;
constexpr double deviceRate = 48000.0;
constexpr int blockFrames = 512;

/** Three minutes of music-like stereo: chords, a bass line and noise bursts. */
juce::AudioBuffer<float> makeSong()
{
    const int frames = (int) (180.0 * fileRate);
    juce::AudioBuffer<float> song (2, frames);
    juce::Random random (1);
    const double twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < frames; ++i)
    {
        const double t = i / fileRate;
        const double bass = 0.25 * std::sin (twoPi * (55.0 + 27.5 * std::floor (std::fmod (t, 4.0))) * t);
        const double chord = 0.1 * (std::sin (twoPi * 261.6 * t) + std::sin (twoPi * 329.6 * t) + std::sin (twoPi * 392.0 * t));
        const double hit = std::fmod (t, 0.5) < 0.01 ? 0.4 : 0.02;
        song.setSample (0, i, (float) (bass + chord + hit * (random.nextFloat() * 2.0f - 1.0f)));
        song.setSample (1, i, (float) (bass + 0.8 * chord + hit * (random.nextFloat() * 2.0f - 1.0f)));
    }
    return song;
}

/** CPU time of the calling thread: on a shared machine wall-clock time would
    also count whatever else runs. */
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
}

/** Seconds of audio rendered per second of CPU time since `began`. */
void reportRealTime (benchmark::State& state, double began)
{
    state.counters["x_realtime"] = (double) state.iterations() * blockFrames / deviceRate / (threadSeconds() - began);
}

const juce::AudioBuffer<float>& song()
{
    static const juce::AudioBuffer<float> buffer = makeSong();
    return buffer;
}

enum Stages
{
    speedStage = 1,
    equaliserStage = 2,
    bothStages = speedStage | equaliserStage
};

void renderChain (benchmark::State& state, double speed, bool keylock, int stages)
{
    auto songCopy = song();
    juce::MemoryAudioSource source (songCopy, false, true);

    zelvo::SpeedProcessor speedProcessor;
    speedProcessor.setSource (&source, fileRate);
    speedProcessor.prepare (deviceRate, blockFrames);
    speedProcessor.setSpeed (speed);
    speedProcessor.setKeylock (keylock);
    speedProcessor.seek (0);

    zelvo::Equaliser equaliser;
    const auto* preset = zelvo::Equaliser::findPreset ("Rock");
    for (int band = 0; band < zelvo::Equaliser::numBands; ++band)
        equaliser.setGain (band, preset->gains[(size_t) band]);
    equaliser.prepare (deviceRate);

    juce::AudioBuffer<float> block (2, blockFrames);
    int position = 0;

    const double began = threadSeconds();
    for (auto _ : state)
    {
        if ((stages & speedStage) != 0)
        {
            speedProcessor.process (block, 0, blockFrames);
        }
        else
        {
            // Fresh audio for the equaliser alone, as the speed stage would give it.
            if (position + blockFrames > songCopy.getNumSamples())
                position = 0;
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, songCopy, ch, position, blockFrames);
            position += blockFrames;
        }

        if ((stages & equaliserStage) != 0)
            equaliser.process (block, 0, blockFrames);

        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportRealTime (state, began);
}

void resampleAndEqualise (benchmark::State& state) { renderChain (state, 1.0, true, bothStages); }
void keylockAt1_2 (benchmark::State& state) { renderChain (state, 1.2, true, bothStages); }
void pitchAt1_2 (benchmark::State& state) { renderChain (state, 1.2, false, bothStages); }

// The two stages on their own, to see where the time goes.
void speedProcessorOnly (benchmark::State& state) { renderChain (state, 1.0, true, speedStage); }
void equaliserOnly (benchmark::State& state) { renderChain (state, 1.0, true, equaliserStage); }

// For comparison: JUCE's own windowed-sinc interpolator on the same stereo
// conversion, without the equaliser. It is what the chain would cost with it.
void juceWindowedSincStereo (benchmark::State& state)
{
    const auto& audio = song();
    juce::WindowedSincInterpolator interpolators[2];
    juce::AudioBuffer<float> block (2, blockFrames);
    const double ratio = fileRate / deviceRate;
    int position = 0;

    const double began = threadSeconds();
    for (auto _ : state)
    {
        if (position + 1024 > audio.getNumSamples())
            position = 0;
        int used = 0;
        for (int ch = 0; ch < 2; ++ch)
            used = interpolators[ch].process (ratio, audio.getReadPointer (ch, position), block.getWritePointer (ch), blockFrames);
        position += used;
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportRealTime (state, began);
}
} // namespace

BENCHMARK (resampleAndEqualise)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (keylockAt1_2)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (pitchAt1_2)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (speedProcessorOnly)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (equaliserOnly)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
BENCHMARK (juceWindowedSincStereo)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

BENCHMARK_MAIN();

// CPU cost of the analysis thread's work on a three-minute MP3: the tempo,
// key and loudness analysis in its one decode of the whole song (goal: at
// most 0.4 s per song), the tempo and key from the minute alone as before
// loudness was measured, the loudness-only pass given to songs analysed
// before, its two estimators on one minute of decoded audio, and the
// playing song's waveform.
#include "analysis/Analysis.h"
#include "analysis/KeyDetection.h"
#include "analysis/MonoDecoding.h"
#include "analysis/TempoEstimation.h"
#include "analysis/Waveform.h"
#include "decode/AudioReaderFactory.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double rate = 44100.0;

// Kick-like clicks at 126 BPM over a held A minor chord, as a 192 kbit/s MP3.
juce::File songMp3()
{
    // The lambda runs once per process. The MP3 stays in the temp folder between runs, so later
    // runs skip the synthesis and the encoding.
    static const juce::File mp3 = []
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zelvo-bench-analysis");
        folder.createDirectory();
        const auto out = folder.getChildFile ("song.mp3");
        if (out.existsAsFile())
            return out;

        // 180 s at 44100 Hz gives 7,938,000 frames per channel.
        const int frames = (int) (180 * rate);
        juce::AudioBuffer<float> audio (2, frames);
        // One beat is 60 / 126 ≈ 0.476 s. fmod gives the time since the last beat, and each click
        // is a 60 Hz sine that decays by exp(-30 t), down to about 5% after 0.1 s.
        const double beat = 60.0 / 126.0;
        for (int i = 0; i < frames; ++i)
        {
            const double t = i / rate;
            const double sinceBeat = std::fmod (t, beat);
            double v = 0.5 * std::exp (-sinceBeat * 30.0) * std::sin (2 * juce::MathConstants<double>::pi * 60.0 * sinceBeat);
            // The three held tones add 0.1 each, so the peak stays near 0.5 + 0.3 = 0.8, under
            // full scale.
            for (double f : { 220.0, 261.63, 329.63 })
                v += 0.1 * std::sin (2 * juce::MathConstants<double>::pi * f * t);
            audio.setSample (0, i, (float) v);
            audio.setSample (1, i, (float) v);
        }
        const auto wav = folder.getChildFile ("song.wav");
        {
            juce::WavAudioFormat format;
            // The writer takes ownership of the stream. Closing this scope destroys the writer,
            // which completes the WAV before ffmpeg reads it.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (wav.createOutputStream().release(), rate, 2, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, frames);
        }
        juce::ChildProcess ffmpeg;
        // ffmpeg must be on the PATH. -y overwrites a partial MP3, and the wait gives up after 120
        // s.
        ffmpeg.start (juce::StringArray { "ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav.getFullPathName(),
                                          "-b:a", "192k", out.getFullPathName() });
        ffmpeg.waitForProcessToFinish (120000);
        wav.deleteFile();
        return out;
    }();
    return mp3;
}

juce::AudioFormatManager& formats()
{
    // The manager is shared by every benchmark, and its formats are registered on the first call
    // only.
    static juce::AudioFormatManager manager;
    if (manager.getNumKnownFormats() == 0)
        manager.registerBasicFormats();
    return manager;
}

const zelvo::Analysis::MonoAudio& oneMinute()
{
    // Decoded once, the minute from 60 s to 120 s, so the estimator benchmarks time the analysis
    // without the decoding.
    static const auto audio = zelvo::Analysis::decodeMono (formats(), songMp3(), 60.0, 60.0);
    return audio;
}

void BM_AnalyseMp3 (benchmark::State& state)
{
    const auto file = songMp3();
    // DoNotOptimize keeps the compiler from dropping the unused result and the work that produced
    // it.
    for (auto _ : state)
        benchmark::DoNotOptimize (zelvo::Analysis::analyse (formats(), file));
}
BENCHMARK (BM_AnalyseMp3)->Unit (benchmark::kMillisecond);

// What the analysis cost without loudness: the middle minute decoded alone.
void BM_TempoAndKeyFromTheMinuteMp3 (benchmark::State& state)
{
    const auto file = songMp3();
    for (auto _ : state)
    {
        // The decode sits inside the loop, so this figure includes decoding the excerpt, as the
        // older analysis did.
        const auto audio = zelvo::Analysis::decodeMono (formats(), file, zelvo::Analysis::excerptStart (180.0), 60.0);
        benchmark::DoNotOptimize (zelvo::Analysis::estimateBpm (audio.samples, audio.sampleRate));
        benchmark::DoNotOptimize (zelvo::Analysis::detectKey (audio.samples, audio.sampleRate));
    }
}
BENCHMARK (BM_TempoAndKeyFromTheMinuteMp3)->Unit (benchmark::kMillisecond);

void BM_MeasureLoudnessMp3 (benchmark::State& state)
{
    const auto file = songMp3();
    for (auto _ : state)
        benchmark::DoNotOptimize (zelvo::Analysis::measureLoudness (formats(), file));
}
BENCHMARK (BM_MeasureLoudnessMp3)->Unit (benchmark::kMillisecond);

void BM_DecodeMonoMinuteMp3 (benchmark::State& state)
{
    const auto file = songMp3();
    // Decoding alone, to set against the estimator figures that use the cached minute.
    for (auto _ : state)
        benchmark::DoNotOptimize (zelvo::Analysis::decodeMono (formats(), file, 60.0, 60.0));
}
BENCHMARK (BM_DecodeMonoMinuteMp3)->Unit (benchmark::kMillisecond);

void BM_EstimateBpmMinute (benchmark::State& state)
{
    const auto& audio = oneMinute();
    for (auto _ : state)
        benchmark::DoNotOptimize (zelvo::Analysis::estimateBpm (audio.samples, audio.sampleRate));
}
BENCHMARK (BM_EstimateBpmMinute)->Unit (benchmark::kMillisecond);

void BM_OnsetEnvelopeMinute (benchmark::State& state)
{
    const auto& audio = oneMinute();
    // The onset envelope alone, on the same cached minute.
    for (auto _ : state)
        benchmark::DoNotOptimize (zelvo::Analysis::onsetEnvelope (audio.samples, audio.sampleRate));
}
BENCHMARK (BM_OnsetEnvelopeMinute)->Unit (benchmark::kMillisecond);

void BM_OpenMp3Reader (benchmark::State& state)
{
    const auto file = songMp3();
    // Only opening the reader, with no decoding, to show what opening a file costs.
    for (auto _ : state)
        benchmark::DoNotOptimize (zelvo::createAudioReader (formats(), file));
}
BENCHMARK (BM_OpenMp3Reader)->Unit (benchmark::kMillisecond);

void BM_DetectKeyMinute (benchmark::State& state)
{
    const auto& audio = oneMinute();
    for (auto _ : state)
        benchmark::DoNotOptimize (zelvo::Analysis::detectKey (audio.samples, audio.sampleRate));
}
BENCHMARK (BM_DetectKeyMinute)->Unit (benchmark::kMillisecond);

void BM_ComputeWaveformMp3 (benchmark::State& state)
{
    const auto file = songMp3();
    for (auto _ : state)
        benchmark::DoNotOptimize (zelvo::computeWaveform (formats(), file, [] { return false; }));
}
BENCHMARK (BM_ComputeWaveformMp3)->Unit (benchmark::kMillisecond);
} // namespace

// Supplies main, which reads the benchmark flags and runs every benchmark registered above.
BENCHMARK_MAIN();

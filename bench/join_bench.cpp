// Songs that follow each other without a gap, measured at the engine's render
// callback (a plain program, not a Google Benchmark one). A sweep cut at
// sample boundaries into three files per codec is played as a queue and,
// separately, whole, through the real AudioEngine driven by a device of our
// own that calls the render callback at a real device's pace (512 frames at
// 48 kHz). Prints one line per case:
//   join_error   samples (at 48 kHz) by which the audio after each join stands
//                off where the whole sweep has it: the largest of the two joins
//   render_avg   the render callback's average time, microseconds
//   render_join  its longest time in the blocks around a join
//   render_max   its longest time anywhere
//   budget       half of the block's period: no callback should take longer
// Goals: join_error 0 for FLAC and MP3 with its LAME header, at most one
// frame of the codec otherwise; render_join under budget. The last case joins
// a 44.1 kHz part to 48 kHz ones, where the render path restarts.
//
//   zelvo_join_bench WORKFOLDER

#include "playback/AudioEngine.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
using namespace zelvo;
using Clock = std::chrono::steady_clock;

constexpr double deviceRate = 48000.0;
constexpr int blockFrames = 512;
constexpr double partSeconds = 4.0;
constexpr int parts = 3;

/** Only what the engine asks of a device: its rate and block size. */
class PacedDevice : public juce::AudioIODevice
{
public:
    PacedDevice() : juce::AudioIODevice ("bench", "bench") {}
    juce::StringArray getOutputChannelNames() override { return { "left", "right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { deviceRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockFrames }; }
    int getDefaultBufferSize() override { return blockFrames; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockFrames; }
    double getCurrentSampleRate() override { return deviceRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};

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

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int start, int length, double rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 2, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, start, length);
}

struct Codec
{
    const char* name;
    const char* extension;
    double rate;
    juce::StringArray options; // ffmpeg's; empty: WAV as written
    double firstPartRate = 0.0; // not 0: the first part at this rate, a join across rates
};

juce::File encode (const juce::File& folder, const Codec& codec, const juce::String& name,
                   const juce::AudioBuffer<float>& audio, int start, int length)
{
    const auto wav = folder.getChildFile (name + ".wav");
    if (! writeWav (wav, audio, start, length, codec.rate))
        return {};
    if (codec.options.isEmpty())
        return wav;

    const auto out = folder.getChildFile (name + codec.extension);
    juce::StringArray command { "ffmpeg", "-v", "error", "-y", "-i", wav.getFullPathName() };
    command.addArray (codec.options);
    command.add (out.getFullPathName());
    juce::ChildProcess ffmpeg;
    if (! ffmpeg.start (command) || ! ffmpeg.waitForProcessToFinish (120000) || ffmpeg.getExitCode() != 0)
        return {};
    return out;
}

struct Played
{
    juce::AudioBuffer<float> audio;
    std::vector<double> callbackMicros;
    std::vector<int> joinBlocks; // blocks in which a join happened
};

/** Plays the files as a queue, each primed as soon as the one before starts,
    calling the render callback at the device's pace. */
Played play (const std::vector<juce::File>& files)
{
    PacedDevice device;
    AudioEngine engine;
    engine.audioDeviceAboutToStart (&device);

    Played result;
    const int maxBlocks = (int) ((parts * partSeconds + 2.0) * deviceRate / blockFrames);
    result.audio.setSize (2, maxBlocks * blockFrames);
    result.audio.clear();

    if (! engine.load (files.front(), 0.0))
        return result;
    engine.play();
    size_t primedUpTo = 0;
    const auto primeFollowing = [&]
    {
        if (primedUpTo + 1 < files.size() && ! engine.hasPrimedNext())
            if (engine.primeNext (files[primedUpTo + 1], 0.0, (juce::int64) primedUpTo + 1))
                ++primedUpTo;
    };
    primeFollowing();
    // Let the read-ahead fill, as the player's priming ten seconds ahead does.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));

    const auto period = std::chrono::duration<double> (blockFrames / deviceRate);
    auto due = Clock::now();
    for (int block = 0; block < maxBlocks && ! engine.isAtEnd(); ++block)
    {
        std::this_thread::sleep_until (due);
        due += std::chrono::duration_cast<Clock::duration> (period);

        float* out[2] { result.audio.getWritePointer (0, block * blockFrames), result.audio.getWritePointer (1, block * blockFrames) };
        const bool wasPrimed = engine.hasPrimedNext();
        const auto began = Clock::now();
        engine.audioDeviceIOCallbackWithContext (nullptr, 0, out, 2, blockFrames, {});
        result.callbackMicros.push_back (std::chrono::duration<double, std::micro> (Clock::now() - began).count());
        if (wasPrimed && ! engine.hasPrimedNext())
        {
            result.joinBlocks.push_back (block);
            primeFollowing();
        }
    }
    engine.audioDeviceStopped();
    return result;
}

int firstAbove (const juce::AudioBuffer<float>& audio, float threshold)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (0, i)) > threshold)
            return i;
    return -1;
}

/** The offset in [from, to) at which `length` samples of `played` best match
    `reference` from `at` (normalised correlation). */
int bestOffset (const juce::AudioBuffer<float>& played, int from, int to,
                const juce::AudioBuffer<float>& reference, int at, int length)
{
    double best = -2.0;
    int bestAt = from;
    const float* r = reference.getReadPointer (0, at);
    for (int offset = juce::jmax (0, from); offset < to && offset + length <= played.getNumSamples(); ++offset)
    {
        const float* p = played.getReadPointer (0, offset);
        double dot = 0.0, pp = 0.0, rr = 0.0;
        for (int i = 0; i < length; ++i)
        {
            dot += (double) p[i] * r[i];
            pp += (double) p[i] * p[i];
            rr += (double) r[i] * r[i];
        }
        const double c = dot / std::sqrt (pp * rr + 1e-20);
        if (c > best)
        {
            best = c;
            bestAt = offset;
        }
    }
    return bestAt;
}

void report (const Codec& codec, const juce::File& folder)
{
    const auto whole = sweep (codec.rate);
    const int partFrames = (int) std::lround (partSeconds * codec.rate);
    std::vector<juce::File> files;
    for (int i = 0; i < parts; ++i)
        files.push_back (encode (folder, codec, juce::String (codec.name) + "-part" + juce::String (i + 1), whole,
                                 i * partFrames, partFrames));
    if (codec.firstPartRate > 0.0)
    {
        auto first = codec;
        first.rate = codec.firstPartRate;
        files.front() = encode (folder, first, juce::String (codec.name) + "-part1", sweep (first.rate), 0,
                                (int) std::lround (partSeconds * first.rate));
    }
    const auto wholeFile = encode (folder, codec, juce::String (codec.name) + "-whole", whole, 0, whole.getNumSamples());
    for (const auto& file : files)
        if (file == juce::File())
        {
            std::printf ("%-8s could not be encoded\n", codec.name);
            return;
        }

    const auto reference = play ({ wholeFile });
    const auto split = play (files);

    const int referenceOnset = firstAbove (reference.audio, 1.0e-3f);
    const int playedOnset = firstAbove (split.audio, 1.0e-3f);
    const int at = referenceOnset + (int) deviceRate;
    const int shift = bestOffset (split.audio, playedOnset + (int) deviceRate - 4000, playedOnset + (int) deviceRate + 4000,
                                  reference.audio, at, 8192) - at;
    int joinError = 0;
    for (int join = 1; join < parts; ++join)
    {
        const int where = referenceOnset + (int) std::lround (join * partSeconds * deviceRate) + 64;
        const int found = bestOffset (split.audio, where + shift - 3000, where + shift + 3000, reference.audio, where, 2048);
        joinError = juce::jmax (joinError, std::abs (found - (where + shift)));
    }

    double total = 0.0, longest = 0.0, longestAtJoin = 0.0;
    for (size_t i = 0; i < split.callbackMicros.size(); ++i)
    {
        total += split.callbackMicros[i];
        longest = juce::jmax (longest, split.callbackMicros[i]);
        for (const int block : split.joinBlocks)
            if (std::abs ((int) i - block) <= 1)
                longestAtJoin = juce::jmax (longestAtJoin, split.callbackMicros[i]);
    }
    const double budget = 0.5 * blockFrames / deviceRate * 1e6;
    std::printf ("%-8s joins %zu  join_error %4d  render_avg %7.1f us  render_join %7.1f us  render_max %7.1f us  budget %.0f us\n",
                 codec.name, split.joinBlocks.size(), joinError, total / juce::jmax<size_t> (1, split.callbackMicros.size()),
                 longestAtJoin, longest, budget);
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: zelvo_join_bench WORKFOLDER\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    const Codec codecs[] {
        { "wav48k", ".wav", 48000.0, {} },
        { "flac", ".flac", 44100.0, { "-c:a", "flac" } },
        { "mp3", ".mp3", 44100.0, { "-c:a", "libmp3lame", "-b:a", "192k" } },
        { "aac", ".m4a", 44100.0, { "-c:a", "aac", "-b:a", "192k" } },
        { "opus", ".opus", 48000.0, { "-c:a", "libopus", "-b:a", "160k" } },
        { "vorbis", ".ogg", 44100.0, { "-c:a", "libvorbis", "-q:a", "5" } },
        // 44.1 kHz, then 48 kHz: the render path restarts at the join.
        { "mixed", ".wav", 48000.0, {}, 44100.0 },
    };
    for (const auto& codec : codecs)
        report (codec, folder);
    return 0;
}

#include "playback/TimeStretcher.h"

#include <rubberband/RubberBandStretcher.h>

namespace zelvo
{
// Why R3 with the short window. Measured with bench/bench_keylock_stretcher
// (48 kHz stereo, 512-frame blocks at speed 1.2, channels together; thread
// CPU time per block on a 2-core Xeon shared with other work, typical of
// several runs; p99.9 is the block the render thread has to budget for):
//
//                     CPU/block mean  p99.9   real time  latency@1.2  pitch error  onset error
//                                                                     0.8-1.25x    mean / worst
//   R2                    363 us     850 us     29x        115 ms      33 cents    1.5 / 2.4 ms
//   R2 short window       368 us     845 us     29x        115 ms      22 cents    0.7 / 1.1 ms
//   R3                   1385 us    3220 us      8x        122 ms     2.7 cents    0.4 / 1.3 ms
//   R3 short window       395 us     896 us     27x         66 ms    0.14 cents    1.6 / 2.7 ms
//
// Pitch error is the worst partial of a six-tone chord (147 Hz ... 4.2 kHz) at
// 0.8, 0.9, 1.1 and 1.25x; onset error is where noise bursts start against
// where they should. Keylock exists to keep pitch, and R2 smears and bends
// steady tones by a fifth to a third of a semitone while R3 keeps them
// within a fraction of a cent. Full R3 costs four times the CPU of the rest,
// too much for the render thread. R3 with the short window costs what R2
// does, has the shortest latency (so re-priming after a seek or a keylock
// switch is cheapest), and its onsets land within 3 ms, well below what a
// listener notices.
const TimeStretcher::Engine TimeStretcher::chosenEngine = TimeStretcher::Engine::finerShortWindow;

namespace
{
    using RB = RubberBand::RubberBandStretcher;

    // Input handed to Rubber Band per call; its buffers are sized for this.
    constexpr int chunkFrames = 512;
    constexpr double minSpeed = 0.25;
    constexpr double maxSpeed = 4.0;
    constexpr int jitterMargin = 256;

    RB::Options optionsFor (TimeStretcher::Engine engine)
    {
        // Channels are processed together so that centre-panned material stays
        // centred instead of spreading out.
        RB::Options options = RB::OptionProcessRealTime | RB::OptionThreadingNever | RB::OptionChannelsTogether;

        switch (engine)
        {
            case TimeStretcher::Engine::faster:            return options | RB::OptionEngineFaster;
            case TimeStretcher::Engine::fasterShortWindow: return options | RB::OptionEngineFaster | RB::OptionWindowShort;
            case TimeStretcher::Engine::finer:             return options | RB::OptionEngineFiner;
            case TimeStretcher::Engine::finerShortWindow:  return options | RB::OptionEngineFiner | RB::OptionWindowShort;
        }

        return options;
    }
} // namespace

TimeStretcher::TimeStretcher (Engine e) : engine (e) {}

TimeStretcher::~TimeStretcher() = default;

void TimeStretcher::configure (int numChannels, double sampleRate, int maxOutputFrames)
{
    jassert (numChannels > 0 && sampleRate > 0.0);

    if (stretcher == nullptr || numChannels != channels || sampleRate != rate)
    {
        channels = numChannels;
        rate = sampleRate;
        stretcher = std::make_unique<RB> ((size_t) juce::roundToInt (sampleRate), (size_t) numChannels,
                                          optionsFor (engine), 1.0 / stretchSpeed, 1.0);
        stretcher->setMaxProcessSize ((size_t) chunkFrames);

        // The analysis half-window, in input frames at the device rate.
        const int pad = (int) stretcher->getPreferredStartPad();

        switch (engine)
        {
            case Engine::finer:
            case Engine::finerShortWindow:
            {
                // R3 works in fixed hops: it needs the half-window of input
                // beyond the frame it emits and holds up to a half-window of
                // output, so the look-ahead peaks near pad x (1 + speed). Its
                // hop lengths are rounded to whole frames, which moves the
                // output a few frames either way of the exact ratio; the
                // margin absorbs that. The full engine mixes several window
                // lengths and strays further.
                const int margin = engine == Engine::finer ? 4 * jitterMargin : jitterMargin;
                inLatency = pad + margin;
                outLatency = pad + margin / 4;
                break;
            }

            case Engine::faster:
            case Engine::fasterShortWindow:
            {
                // R2 moves its hops around transients, and with the short
                // window looks further ahead at high speeds than its pad
                // suggests. Bounds from the worst case measured on percussive
                // material at 0.25 ... 4x: three and two standard half-windows
                // (1024 frames at 48 kHz).
                const int halfWindow = (int) std::ceil (1024.0 * sampleRate / 48000.0);
                inLatency = 3 * halfWindow;
                outLatency = 2 * halfWindow;
                break;
            }
        }

        silence.setSize (1, juce::jmax (pad, chunkFrames));
        silence.clear();
        chunkPointers.malloc ((size_t) numChannels);
        writePointers.malloc ((size_t) numChannels);
    }

    // Room for a priming at the slowest speed (a quarter-speed input produces
    // four times as many frames), one caller's block and a few Rubber Band hops.
    const int capacity = (int) (maxSpeed * inLatency) + outLatency + maxOutputFrames
                       + (int) (chunkFrames / minSpeed) + 8192;

    if (fifo.getNumChannels() != channels || fifo.getNumSamples() < capacity)
        fifo.setSize (channels, capacity);

    underruns = 0;
    reset();
}

void TimeStretcher::reset()
{
    if (stretcher != nullptr)
        stretcher->reset();

    fifoStart = fifoEnd = 0;
    discardPending = 0;
}

void TimeStretcher::setSpeed (double newSpeed)
{
    newSpeed = std::isfinite (newSpeed) ? juce::jlimit (minSpeed, maxSpeed, newSpeed) : 1.0;

    if (newSpeed == stretchSpeed)
        return;

    stretchSpeed = newSpeed;

    if (stretcher != nullptr)
        stretcher->setTimeRatio (1.0 / stretchSpeed);
}

int TimeStretcher::outputSeekLength (double atSpeed) const noexcept
{
    return inLatency + (int) std::ceil (atSpeed * outLatency);
}

void TimeStretcher::outputSeek (const float* const* input, int numFrames)
{
    if (stretcher == nullptr)
        return;

    reset();

    // Rubber Band aligns its output with its input when it is fed its
    // preferred pad of silence first and its start delay is dropped from the
    // output; the frames after that line up with input[0].
    const int pad = (int) stretcher->getPreferredStartPad();
    discardPending = (int) stretcher->getStartDelay();

    for (int ch = 0; ch < channels; ++ch)
        chunkPointers[ch] = silence.getReadPointer (0);

    for (int done = 0; done < pad;)
    {
        const int m = juce::jmin (chunkFrames, pad - done);
        stretcher->process (chunkPointers.get(), (size_t) m, false);
        collectOutput();
        done += m;
    }

    feed (input, numFrames);
}

void TimeStretcher::process (const float* const* input, int numInputFrames, float* const* output, int numOutputFrames)
{
    if (stretcher == nullptr)
    {
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::clear (output[ch], numOutputFrames);
        return;
    }

    feed (input, numInputFrames);

    const int available = juce::jmin (numOutputFrames, fifoEnd - fifoStart);

    for (int ch = 0; ch < channels; ++ch)
    {
        juce::FloatVectorOperations::copy (output[ch], fifo.getReadPointer (ch, fifoStart), available);
        juce::FloatVectorOperations::clear (output[ch] + available, numOutputFrames - available);
    }

    fifoStart += available;
    underruns += numOutputFrames - available;

    if (fifoStart == fifoEnd)
        fifoStart = fifoEnd = 0;
}

void TimeStretcher::feed (const float* const* input, int numFrames)
{
    for (int done = 0; done < numFrames;)
    {
        const int m = juce::jmin (chunkFrames, numFrames - done);

        for (int ch = 0; ch < channels; ++ch)
            chunkPointers[ch] = input[ch] + done;

        stretcher->process (chunkPointers.get(), (size_t) m, false);
        collectOutput();
        done += m;
    }
}

void TimeStretcher::collectOutput()
{
    for (;;)
    {
        const int ready = stretcher->available();
        if (ready <= 0)
            return;

        if (fifoEnd + ready > fifo.getNumSamples() && fifoStart > 0)
        {
            const int held = fifoEnd - fifoStart;
            for (int ch = 0; ch < channels; ++ch)
                std::memmove (fifo.getWritePointer (ch), fifo.getReadPointer (ch, fifoStart), (size_t) held * sizeof (float));
            fifoStart = 0;
            fifoEnd = held;
        }

        const int room = juce::jmin (ready, fifo.getNumSamples() - fifoEnd);
        if (room <= 0)
            return; // the caller has stopped taking output; Rubber Band keeps the rest

        for (int ch = 0; ch < channels; ++ch)
            writePointers[ch] = fifo.getWritePointer (ch, fifoEnd);

        fifoEnd += (int) stretcher->retrieve (writePointers.get(), (size_t) room);

        if (discardPending > 0)
        {
            const int dropped = juce::jmin (discardPending, fifoEnd - fifoStart);
            fifoStart += dropped;
            discardPending -= dropped;
        }
    }
}
} // namespace zelvo

/*
 * Measures loudness with libebur128 and records each 400 ms gating block in a GatingHistogram. The
 * constructor creates the library state and the 100 ms block countdown. add feeds audio in slices
 * that end exactly on block boundaries, so momentary loudness can be read at each one. finish
 * reads integrated loudness, loudness range and true peak and attaches the histogram. When the
 * state cannot be created, add and finish do nothing.
 */
#include "analysis/LoudnessMeter.h"

#include <ebur128.h>

#include <cmath>

namespace zelvo
{
// The library's state is an unnamed struct, which a header cannot name.
struct LoudnessMeter::State
{
    // Owns the library state. ebur128_destroy takes the pointer's address and frees the state when
    // the meter is destroyed.
    explicit State (ebur128_state* s) : st (s) {}
    ~State() { ebur128_destroy (&st); }
    ebur128_state* st;
};

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate)
    : channels (numChannels)
{
    // No channels, or a sample rate below 1 Hz or NaN, leaves state null, so isReady reports
    // false.
    if (numChannels <= 0 || ! (sampleRate >= 1.0))
        return;

    auto* st = ebur128_init ((unsigned) numChannels, (unsigned long) std::lround (sampleRate),
                             EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    if (st == nullptr)
        return;
    state = std::make_unique<State> (st);

    // The library forms a gating block every 100 ms once the first 400 ms
    // are in; momentary loudness read at exactly those moments is the block.
    framesPer100ms = (juce::int64) ((std::lround (sampleRate) + 5) / 10);
    // The integer division rounds: 44100 Hz gives (44100 + 5) / 10 = 4410 frames per step, so the
    // first block completes after 17640 frames.
    framesToNextBlock = framesPer100ms * 4;
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int frames)
{
    if (state == nullptr || buffer.getNumChannels() < channels)
        return;

    int offset = 0;
    while (offset < frames)
    {
        // A slice never crosses a block boundary. With 17640 frames pending and a 32768-frame
        // buffer, the first slice is 17640 frames and slices of 4410 follow.
        const int count = (int) std::min<juce::int64> (frames - offset, framesToNextBlock);
        addToState (buffer, offset, count);
        offset += count;
        framesToNextBlock -= count;
        if (framesToNextBlock == 0)
        {
            double momentary = 0.0;
            // A block whose momentary loudness cannot be read is not counted, and addBlock drops
            // one below the absolute gate.
            if (ebur128_loudness_momentary (state->st, &momentary) == EBUR128_SUCCESS)
                histogram.addBlock (momentary);
            framesToNextBlock = framesPer100ms;
        }
    }
}

void LoudnessMeter::addToState (const juce::AudioBuffer<float>& buffer, int offset, int frames)
{
    // libebur128 takes interleaved frames. The vector is reused between calls.
    interleaved.resize ((size_t) frames * (size_t) channels);
    for (int c = 0; c < channels; ++c)
    {
        const float* in = buffer.getReadPointer (c, offset);
        for (int i = 0; i < frames; ++i)
            interleaved[(size_t) i * (size_t) channels + (size_t) c] = in[i];
    }
    ebur128_add_frames_float (state->st, interleaved.data(), (size_t) frames);
}

std::optional<SongLoudness> LoudnessMeter::finish()
{
    if (state == nullptr)
        return std::nullopt;

    SongLoudness figures;
    // Without a finite integrated loudness nothing usable was measured, so no figures are returned
    // at all.
    if (ebur128_loudness_global (state->st, &figures.integrated) != EBUR128_SUCCESS
        || ! std::isfinite (figures.integrated))
        return std::nullopt;
    // A range that cannot be read is kept as 0 rather than discarding the other figures.
    if (ebur128_loudness_range (state->st, &figures.range) != EBUR128_SUCCESS || ! std::isfinite (figures.range))
        figures.range = 0.0;

    double peak = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        double channelPeak = 0.0;
        if (ebur128_true_peak (state->st, (unsigned) c, &channelPeak) == EBUR128_SUCCESS)
            peak = std::max (peak, channelPeak);
    }
    // The loudest channel's linear peak is converted to dB: 0.5 gives about −6.02 dBTP. A peak of
    // 0 gets the floor value of −200.
    figures.truePeak = peak > 0.0 ? 20.0 * std::log10 (peak) : -200.0;
    figures.histogram = histogram;
    return figures;
}
} // namespace zelvo

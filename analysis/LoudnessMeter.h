#pragma once

#include "analysis/SongLoudness.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace zelvo
{
/** Integrated loudness, loudness range and true peak of a stream of audio,
    fed block by block, with the histogram of its gating blocks kept for
    album loudness. */
class LoudnessMeter
{
public:
    LoudnessMeter (int channels, double sampleRate);
    ~LoudnessMeter();

    /** False when the stream's shape is one it cannot measure; add() then
        does nothing and finish() gives none. */
    bool isReady() const noexcept { return state != nullptr; }

    /** The first `frames` frames of the buffer's first `channels` channels. */
    void add (const juce::AudioBuffer<float>& buffer, int frames);

    /** The figures; none for silence (no block above the absolute gate) or
        a stream it could not measure. */
    std::optional<SongLoudness> finish();

private:
    void addToState (const juce::AudioBuffer<float>& buffer, int offset, int frames);

    struct State;
    std::unique_ptr<State> state;
    int channels = 0;
    juce::int64 framesPer100ms = 0;
    juce::int64 framesToNextBlock = 0;
    std::vector<float> interleaved;
    GatingHistogram histogram;

    JUCE_DECLARE_NON_COPYABLE (LoudnessMeter)
};
} // namespace zelvo

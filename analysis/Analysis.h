#pragma once

#include "analysis/SongLoudness.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>

namespace zelvo::Analysis
{
/** A song's tempo and key. Either half may be missing; a result with neither
    is still a result (the song was tried and gave nothing). */
struct Result
{
    double bpm = 0.0;
    bool hasBpm = false;
    juce::String keyRoot;
    juce::String keyScale;
    double keyConfidence = 0.0;
    bool hasKey = false;
    // The song's length as decoded, when the whole song was (0 otherwise).
    double decodedSeconds = 0.0;
    // None for silence, or a song that could not be decoded.
    std::optional<SongLoudness> loudness;
};

/** Where the one-minute excerpt starts in a song of `durationSeconds`: the
    middle minute, but never before 15 s. */
double excerptStart (double durationSeconds);

/** Tempo and key of a music file from one minute of its audio (the whole
    file when that minute would be shorter than 20 s), and its loudness, from
    one decode of the whole song. Deterministic.
    `shouldStop`, when given, is asked between blocks of decoding; once it
    says yes the result is empty and means nothing. */
Result analyse (juce::AudioFormatManager& formatManager, const juce::File& file,
                const std::function<bool()>& shouldStop = {});

/** The loudness alone, for a song whose tempo and key are known already. */
std::optional<SongLoudness> measureLoudness (juce::AudioFormatManager& formatManager, const juce::File& file,
                                             const std::function<bool()>& shouldStop = {});
} // namespace zelvo::Analysis

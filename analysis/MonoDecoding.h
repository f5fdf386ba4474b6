#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

namespace zelvo::Analysis
{
/** Mono samples at a reduced rate; no samples and a rate of 0 when the file
    could not be decoded. */
struct MonoAudio
{
    std::vector<float> samples;
    double sampleRate = 0.0;
    // Where the decoded audio ended, in seconds from the song's start: the
    // end of what was asked for, or before it when the stream ran out.
    double decodedTo = 0.0;
};

/** How many file frames are averaged into one analysis sample: the whole
    number of times 22 kHz fits into the file's rate, at least 1. */
int decimationFactor (double fileSampleRate);

/** A reader for the file when it has audio of a shape that can be analysed;
    null otherwise. */
std::unique_ptr<juce::AudioFormatReader> openForAnalysis (juce::AudioFormatManager& formatManager, const juce::File& file);

/** Appends to `out` one sample for each whole group of `q` frames among the
    first `frames` of `left` and `right` (the same pointer twice for a mono
    file): their average. A partial group at the end is dropped. */
void appendMonoGroups (const float* left, const float* right, int frames, int q, std::vector<float>& out);

/** Frames per block of decoding: whole groups of `q`, so that only a block's
    tail can leave a partial group. */
int monoBlockFrames (int q);

/** Decodes up to `maxSeconds` from `startSeconds`, averaging the first two
    channels and groups of decimationFactor() frames. `shouldStop`, when
    given, is asked before every block; when it says yes the result is empty. */
MonoAudio decodeMono (juce::AudioFormatManager& formatManager, const juce::File& file,
                      double startSeconds, double maxSeconds, const std::function<bool()>& shouldStop = {});
} // namespace zelvo::Analysis

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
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

/** Decodes up to `maxSeconds` from `startSeconds`, averaging the first two
    channels and groups of decimationFactor() frames. `shouldStop`, when
    given, is asked before every block; when it says yes the result is empty. */
MonoAudio decodeMono (juce::AudioFormatManager& formatManager, const juce::File& file,
                      double startSeconds, double maxSeconds, const std::function<bool()>& shouldStop = {});
} // namespace zelvo::Analysis

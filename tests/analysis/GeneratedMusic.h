#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace zelvo::test
{
/** Short clicks of decaying noise on every beat at `bpm`, with a low thump
    under each; the same output for the same arguments. */
std::vector<float> clickTrack (double bpm, double seconds, double sampleRate);

/** A chord progression in a key, one chord per second, of tones with a few
    harmonics and a bass note: I-IV-V-I in major, i-iv-V-i in minor (with the
    raised leading tone). `root` is a pitch class, 0 = C. */
std::vector<float> chordProgression (int root, bool minor, double seconds, double sampleRate);

/** The scale of a key played up and down in quarter-second notes over a
    tonic drone; the minor scale is the harmonic one. */
std::vector<float> scale (int root, bool minor, double seconds, double sampleRate);

/** a + b sample by sample over the longer of the two. */
std::vector<float> mix (const std::vector<float>& a, const std::vector<float>& b);

/** The samples in every channel of a buffer. */
juce::AudioBuffer<float> toBuffer (const std::vector<float>& samples, int channels = 1);
} // namespace zelvo::test

#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace zelvo::Analysis
{
struct KeyEstimate
{
    juce::String keyRoot;   // "C", "C#", ... "B"
    juce::String keyScale;  // "major" or "minor"
    double keyConfidence = 0.0;
    bool hasKey = false;
};

using Chroma = std::array<double, 12>;

/** The twelve root names, index 0 = C. */
const juce::StringArray& pitchClassNames();

/** The pitch class (0 = C) nearest to `frequency` in equal temperament with
    A = 440 Hz; halves go away from zero before wrapping. */
int pitchClassOf (double frequency);

/** Pearson correlation, 0 when either side has no variance. */
double pearsonCorrelation (const Chroma& a, const Chroma& b);

/** How well a chroma matches the major or minor profile on `root`: the
    Pearson correlation with the profile rotated so that its tonic is `root`. */
double keyCorrelation (const Chroma& chroma, int root, bool minor);

/** The best of the 24 major and minor keys for a pitch-class profile. Roots
    are tried from C upwards, major before minor, and a later key must score
    strictly higher to win. */
KeyEstimate keyFromChroma (const Chroma& chroma);

/** The key of mono samples at `sampleRate`: chroma summed over 8192-point
    frames between about 100 Hz and 2.1 kHz, matched against the major and
    minor profiles. None below 8192 samples or for silence. */
KeyEstimate detectKey (const std::vector<float>& samples, double sampleRate);
} // namespace zelvo::Analysis

#pragma once

#include <vector>

namespace zelvo::Analysis
{
struct TempoEstimate
{
    double bpm = 0.0;
    bool hasBpm = false;
};

/** A tempo candidate with the score that chose it. */
struct RefinedTempo
{
    double bpm = 0.0;
    double score = 0.0;
};

/** Spectral-flux onset strength, one value per 128 samples, with its 0.2 s
    moving mean removed and negative values clipped. */
std::vector<float> onsetEnvelope (const std::vector<float>& samples, double sampleRate);

/** The tempo in an onset envelope sampled at `envelopeRate` values per
    second: coarse autocorrelation search, refinement by comb scores, the
    1.5x check, folding and rounding. */
TempoEstimate tempoFromEnvelope (const std::vector<float>& envelope, double envelopeRate);

/** The best of the tempos 60, 60.5, ... 200 by autocorrelation at the beat
    lag and its multiples, weighted towards 125 BPM; the lower tempo wins ties.
    The score is the weighted autocorrelation (not above 0 means no tempo). */
RefinedTempo coarseTempo (const std::vector<float>& envelope, double envelopeRate);

/** The best tempo within x ± 1 BPM in steps of 0.02 by comb score; the lowest
    tempo wins ties, and x itself (score 0) when nothing scores above 0. */
RefinedTempo refineTempo (const std::vector<float>& envelope, double envelopeRate, double x);

/** Doubles or halves a tempo into 88 ... 180 (180 itself excluded). */
double foldTempo (double bpm);

/** Two decimals, halves away from zero. */
double roundTempo (double bpm);

/** The song's tempo from mono samples at `sampleRate`; none for material
    shorter than 8 s of envelope or without onsets. */
TempoEstimate estimateBpm (const std::vector<float>& samples, double sampleRate);
} // namespace zelvo::Analysis

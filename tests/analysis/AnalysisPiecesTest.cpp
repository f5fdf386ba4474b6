/*
 * Tests the analysis building blocks one by one, each fed hand-made input whose right answer can
 * be worked out by hand: excerpt placement, decimation, tempo folding and rounding, comb
 * refinement, the whole envelope-to-tempo path, pitch classes, key correlation and Pearson
 * correlation. Most tests walk a table of input and expected pairs and print the input on failure.
 * The tempo tests build onset envelopes directly at one fixed frame rate rather than decoding
 * audio.
 */
#include "analysis/Analysis.h"
#include "analysis/KeyDetection.h"
#include "analysis/MonoDecoding.h"
#include "analysis/TempoEstimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo::Analysis
{
namespace
{
// Frame rate every envelope here is built at: 22050 / 128, about 172.27 frames per second.
constexpr double envelopeRate = 22050.0 / 128.0;

// The cases fit half the duration minus 30 s, floored at 15 s: 600 s gives 300 - 30 = 270, 100 s
// gives 20, and 90 s gives exactly 15.
TEST (AnalysisPieces, ExcerptStartsInTheMiddleMinuteButNotBefore15Seconds)
{
    const std::pair<double, double> cases[] = {
        { 0.0, 15.0 }, { 25.0, 15.0 }, { 90.0, 15.0 }, { 100.0, 20.0 },
        { 120.0, 30.0 }, { 600.0, 270.0 }, { 3600.0, 1770.0 },
    };
    for (auto [duration, start] : cases)
        EXPECT_DOUBLE_EQ (excerptStart (duration), start) << duration;
}

// The cases fit the largest whole factor that keeps rate / factor at 22000 or above, and never
// less than 1: 96000 / 22000 is about 4.36, so 4; 43999 stays at 1 while 44000 gives 2.
TEST (AnalysisPieces, DecimationKeepsTheRateNearButNotBelow22kHz)
{
    const std::pair<double, int> cases[] = {
        { 8000.0, 1 }, { 21999.0, 1 }, { 22050.0, 1 }, { 32000.0, 1 }, { 43999.0, 1 }, { 44000.0, 2 },
        { 44100.0, 2 }, { 48000.0, 2 }, { 66150.0, 3 }, { 88200.0, 4 }, { 96000.0, 4 }, { 192000.0, 8 },
    };
    for (auto [rate, factor] : cases)
        EXPECT_EQ (decimationFactor (rate), factor) << rate;
}

// The cases fit a range of 88 up to but not including 180: slower tempos double until they reach
// it (22 -> 44 -> 88), faster ones halve (400 -> 200 -> 100), and 180 itself halves to 90.
TEST (AnalysisPieces, TemposFoldIntoTheReportedRange)
{
    const std::pair<double, double> cases[] = {
        { 70.0, 140.0 }, { 190.0, 95.0 }, { 44.0, 88.0 }, { 22.0, 88.0 }, { 87.99, 175.98 }, { 88.0, 88.0 },
        { 179.99, 179.99 }, { 180.0, 90.0 }, { 360.0, 90.0 }, { 400.0, 100.0 }, { 123.45, 123.45 },
    };
    for (auto [bpm, folded] : cases)
        EXPECT_DOUBLE_EQ (foldTempo (bpm), folded) << bpm;
}

TEST (AnalysisPieces, TemposRoundToTwoDecimalsWithHalvesAwayFromZero)
{
    // x.125 and x.625 are exact in binary, so these are true halves.
    const std::pair<double, double> cases[] = {
        { 100.125, 100.13 }, { 100.625, 100.63 }, { 100.375, 100.38 }, { 99.994, 99.99 },
        { 119.996, 120.0 }, { 140.0, 140.0 },
    };
    for (auto [bpm, rounded] : cases)
        EXPECT_DOUBLE_EQ (roundTempo (bpm), rounded) << bpm;
}

// Candidates around 120 include 119, and on equal scores the lowest wins.
TEST (AnalysisPieces, RefinementPicksTheLowestOfEqualCandidates)
{
    // A flat envelope scores every candidate the same.
    const std::vector<float> flat ((size_t) (envelopeRate * 10), 1.0f);
    const auto tied = refineTempo (flat, envelopeRate, 120.0);
    EXPECT_DOUBLE_EQ (tied.bpm, 119.0);
    EXPECT_DOUBLE_EQ (tied.score, 1.0);

    // Nothing above 0: the candidate itself comes back with score 0.
    const std::vector<float> silent ((size_t) (envelopeRate * 10), 0.0f);
    const auto none = refineTempo (silent, envelopeRate, 120.0);
    EXPECT_DOUBLE_EQ (none.bpm, 120.0);
    EXPECT_DOUBLE_EQ (none.score, 0.0);
}

// Onset strengths with a five-hit figure repeating at 116 BPM and single
// hits of `beatLevel` at 174 BPM. The figure makes 116 the coarse winner;
// the hits decide which of the two the comb prefers.
std::vector<float> threeAgainstTwo (float beatLevel)
{
    std::vector<float> e ((size_t) (envelopeRate * 30), 0.0f);
    const double bar = envelopeRate * 60.0 / 116.0;
    for (double p = 0; p + bar < (double) e.size(); p += bar)
        for (double phase : { 0.13, 0.29, 0.47, 0.61, 0.83 })
            e[(size_t) std::llround (p + phase * bar)] += 1.0f;
    for (double p = 0; p < (double) e.size() - 1; p += bar / 1.5)
        e[(size_t) std::llround (p)] += beatLevel;
    return e;
}

// Level 0.5 leaves the 116 BPM comb ahead; level 1.2 lifts the 174 BPM comb above it. The middle
// check confirms each case really sets up the comb comparison the final tempo is expected to
// follow.
TEST (AnalysisPieces, OneAndAHalfTimesTheCoarseTempoWinsOnlyWithAStrictlyBetterComb)
{
    struct Case { float beatLevel; double expected; };
    for (const auto& c : { Case { 0.5f, 116.0 }, Case { 1.2f, 174.0 } })
    {
        const auto envelope = threeAgainstTwo (c.beatLevel);
        ASSERT_DOUBLE_EQ (coarseTempo (envelope, envelopeRate).bpm, 116.0);

        const bool fasterCombIsBetter = refineTempo (envelope, envelopeRate, 174.0).score
                                      > refineTempo (envelope, envelopeRate, 116.0).score;
        EXPECT_EQ (fasterCombIsBetter, c.expected == 174.0);

        const auto tempo = tempoFromEnvelope (envelope, envelopeRate);
        ASSERT_TRUE (tempo.hasBpm);
        EXPECT_NEAR (tempo.bpm, c.expected, 0.05) << c.beatLevel;
    }
}

TEST (AnalysisPieces, EnvelopesTooShortOrWithoutEnergyHaveNoTempo)
{
    // A steady pulse at 120 BPM, long enough only from 8 s on.
    auto pulses = [] (double seconds)
    {
        std::vector<float> e ((size_t) (envelopeRate * seconds), 0.0f);
        for (double p = 0; p < (double) e.size(); p += envelopeRate / 2)
            e[(size_t) p] = 1.0f;
        return e;
    };
    EXPECT_FALSE (tempoFromEnvelope (pulses (7.9), envelopeRate).hasBpm);
    EXPECT_TRUE (tempoFromEnvelope (pulses (8.1), envelopeRate).hasBpm);
    EXPECT_FALSE (tempoFromEnvelope (std::vector<float> ((size_t) (envelopeRate * 30), 0.0f), envelopeRate).hasBpm);
    EXPECT_FALSE (tempoFromEnvelope ({}, envelopeRate).hasBpm);
}

// Pitch class 0 is C and 9 is A. The quarter tone above A440 is about 452.9 Hz, so 452 still
// rounds to A and 454 to A sharp; 100 Hz lands nearest G (7).
TEST (AnalysisPieces, FrequenciesMapToTheNearestPitchClass)
{
    const std::pair<double, int> cases[] = {
        { 440.0, 9 }, { 261.63, 0 }, { 466.16, 10 }, { 100.0, 7 }, { 2093.0, 0 },
        { 452.0, 9 }, { 454.0, 10 }, // either side of the quarter tone above A
    };
    for (auto [frequency, pitchClass] : cases)
        EXPECT_EQ (pitchClassOf (frequency), pitchClass) << frequency;
}

// Shifts the profile up by root semitones, so c[root] takes profile[0]: with root 2, the profile's
// tonic weight lands on D.
Chroma rotate (const Chroma& profile, int root)
{
    Chroma c {};
    for (int p = 0; p < 12; ++p)
        c[(size_t) p] = profile[(size_t) ((p - root + 12) % 12)];
    return c;
}

// Each chroma is an exact rotation of one of these two profiles, so its correlation with the
// matching key is 1 and the key's root and scale must come back unchanged.
TEST (AnalysisPieces, KeyFromChromaFindsTheProfileItsChromaWasMadeFrom)
{
    const Chroma major { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
    const Chroma minor { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
    for (int root = 0; root < 12; ++root)
    {
        for (bool isMinor : { false, true })
        {
            const auto key = keyFromChroma (rotate (isMinor ? minor : major, root));
            ASSERT_TRUE (key.hasKey);
            EXPECT_EQ (key.keyRoot, pitchClassNames()[root]);
            EXPECT_EQ (key.keyScale, isMinor ? "minor" : "major");
            EXPECT_NEAR (key.keyConfidence, 1.0, 1e-12);
        }
    }
}

TEST (AnalysisPieces, EqualCorrelationsGoToTheEarlierRootAndToMajor)
{
    // A flat chroma has no variance: all 24 keys score exactly 0, so C major,
    // tried first, keeps the lead (minor first, or ties replacing, would not).
    Chroma flat;
    flat.fill (1.0);
    const auto none = keyFromChroma (flat);
    EXPECT_EQ (none.keyRoot, "C");
    EXPECT_EQ (none.keyScale, "major");
    EXPECT_DOUBLE_EQ (none.keyConfidence, 0.0);
    EXPECT_DOUBLE_EQ (keyCorrelation (flat, 5, true), 0.0);
}

// Without variance the Pearson denominator is zero; the expected result is 0 either way round, not
// a division by zero. A line rising in steps of 1 and its mirror give exactly +1 and -1.
TEST (AnalysisPieces, PearsonCorrelationIsZeroWithoutVariance)
{
    Chroma flat;
    flat.fill (0.5);
    const Chroma rising { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    Chroma falling;
    for (size_t i = 0; i < 12; ++i)
        falling[i] = 11.0 - (double) i;
    EXPECT_DOUBLE_EQ (pearsonCorrelation (flat, rising), 0.0);
    EXPECT_DOUBLE_EQ (pearsonCorrelation (rising, flat), 0.0);
    EXPECT_NEAR (pearsonCorrelation (rising, rising), 1.0, 1e-12);
    EXPECT_NEAR (pearsonCorrelation (rising, falling), -1.0, 1e-12);
}
} // namespace
} // namespace zelvo::Analysis

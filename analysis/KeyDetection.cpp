/*
 * Estimates a musical key from mono audio by building a 12-bin pitch-class profile and correlating
 * it with rotated major and minor profiles. detectKey cuts the samples into Hann-windowed frames
 * and takes FFT magnitudes. It folds the bins between about 100 Hz and 2.1 kHz into pitch classes
 * through a lookup built once from pitchClassOf. Each frame's chroma is scaled to its own peak
 * before it is summed. keyFromChroma then scores all 24 keys through keyCorrelation and
 * pearsonCorrelation and keeps the best.
 */
#include "analysis/KeyDetection.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace zelvo::Analysis
{
namespace
{
constexpr int fftOrder = 13;
constexpr int fftSize = 1 << fftOrder;
// Frames overlap by half: each one starts 4096 samples after the previous one.
constexpr int hop = fftSize / 2;

// Krumhansl-Kessler probe-tone ratings, from the tonic upwards in semitones.
constexpr Chroma majorProfile { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
constexpr Chroma minorProfile { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };

// Moves the profile so its tonic sits on `root`. For root 2 (D), t[2] takes profile[0] and t[3]
// takes profile[1].
Chroma rotated (const Chroma& profile, int root)
{
    Chroma t {};
    for (int p = 0; p < 12; ++p)
        t[(size_t) p] = profile[(size_t) ((p - root + 12) % 12)];
    return t;
}
} // namespace

const juce::StringArray& pitchClassNames()
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names;
}

int pitchClassOf (double frequency)
{
    // 440 Hz gives MIDI note 69, and 69 mod 12 = 9, which is "A" in pitchClassNames.
    const double midi = 12.0 * std::log2 (frequency / 440.0) + 69.0;
    const auto note = (long long) std::round (midi);
    // Adding 12 before the second modulo keeps a negative note, from a frequency below MIDI 0,
    // within 0..11.
    return (int) (((note % 12) + 12) % 12);
}

double pearsonCorrelation (const Chroma& a, const Chroma& b)
{
    double meanA = 0.0, meanB = 0.0;
    for (size_t i = 0; i < 12; ++i)
    {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= 12.0;
    meanB /= 12.0;

    double cross = 0.0, varA = 0.0, varB = 0.0;
    for (size_t i = 0; i < 12; ++i)
    {
        const double da = a[i] - meanA;
        const double db = b[i] - meanB;
        cross += da * db;
        varA += da * da;
        varB += db * db;
    }
    // The test is written as "not greater than" so that a NaN variance also gives 0.
    if (! (varA > 0.0) || ! (varB > 0.0))
        return 0.0;
    return cross / std::sqrt (varA * varB);
}

double keyCorrelation (const Chroma& chroma, int root, bool minor)
{
    return pearsonCorrelation (chroma, rotated (minor ? minorProfile : majorProfile, root));
}

KeyEstimate keyFromChroma (const Chroma& chroma)
{
    KeyEstimate best;
    // This starts below any correlation, which lies in −1..1. A flat chroma scores 0 against every
    // key, so it leaves C major with confidence 0.
    double bestScore = -2.0;
    for (int root = 0; root < 12; ++root)
    {
        for (bool minor : { false, true })
        {
            const double score = keyCorrelation (chroma, root, minor);
            if (score > bestScore)
            {
                bestScore = score;
                best.keyRoot = pitchClassNames()[root];
                best.keyScale = minor ? "minor" : "major";
                best.keyConfidence = score;
                best.hasKey = true;
            }
        }
    }
    return best;
}

KeyEstimate detectKey (const std::vector<float>& samples, double sampleRate)
{
    if (sampleRate <= 0 || samples.size() < (size_t) fftSize)
        return {};

    // At a decimated rate of 22050 Hz the bin width is about 2.69 Hz, which gives k0 = 37 and k1 =
    // 780. k0 is never below 2, and k1 stays two bins under Nyquist.
    const double binWidth = sampleRate / fftSize;
    const int k0 = std::max (2, (int) (100.0 / binWidth));
    const int k1 = std::min ((int) (2100.0 / binWidth), fftSize / 2 - 2);

    // Maps each FFT bin to a pitch class, filled only for k0..k1, so the frame loop needs no
    // logarithm per bin.
    std::vector<int> pitchClass ((size_t) std::max (k1 + 1, 0), 0);
    for (int k = k0; k <= k1; ++k)
        pitchClass[(size_t) k] = pitchClassOf (k * binWidth);

    juce::dsp::FFT fft (fftOrder);
    // The window is not normalised. A constant gain on every frame is removed anyway by the
    // per-frame peak scaling below.
    juce::dsp::WindowingFunction<float> window ((size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // JUCE's frequency-only transform works in place on twice the FFT size. Only the first fftSize
    // values carry the frame, and the rest are zeroed on each pass.
    std::vector<float> data (2 * (size_t) fftSize);

    Chroma sum {};
    int counted = 0;
    for (size_t start = 0; start + fftSize <= samples.size(); start += hop)
    {
        std::copy_n (samples.begin() + (std::ptrdiff_t) start, fftSize, data.begin());
        std::fill (data.begin() + fftSize, data.end(), 0.0f);
        window.multiplyWithWindowingTable (data.data(), (size_t) fftSize);
        // With only non-negative frequencies requested, data[k] holds the magnitude of bin k.
        fft.performFrequencyOnlyForwardTransform (data.data(), true);

        Chroma chroma {};
        for (int k = k0; k <= k1; ++k)
            chroma[(size_t) pitchClass[(size_t) k]] += data[(size_t) k];

        // Each frame is scaled to its loudest pitch class so loud passages do not outweigh quiet
        // ones. A frame whose peak is at or below 1e-12 counts as silence and is skipped.
        const double peak = *std::max_element (chroma.begin(), chroma.end());
        if (peak > 1e-12)
        {
            for (size_t p = 0; p < 12; ++p)
                sum[p] += chroma[p] / peak;
            ++counted;
        }
    }

    if (counted == 0)
        return {};
    return keyFromChroma (sum);
}
} // namespace zelvo::Analysis

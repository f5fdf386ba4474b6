/*
 * Estimates a song's tempo in two stages. onsetEnvelope turns mono samples into a spectral-flux
 * onset curve, one value per 128 samples, with its local mean removed. tempoFromEnvelope picks a
 * coarse tempo by weighted autocorrelation of that curve, refines it by comb scores, also tries
 * 1.5 times the coarse tempo, then folds and rounds. estimateBpm chains the two, passing
 * sampleRate / hop as the envelope rate.
 */
#include "analysis/TempoEstimation.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvo::Analysis
{
namespace
{
constexpr int fftOrder = 10;
constexpr int fftSize = 1 << fftOrder;
// At 22050 Hz this gives about 172.27 envelope values per second, and successive 1024-sample
// frames overlap by seven eighths.
constexpr int hop = 128;

/** Autocorrelation of the envelope for lags 0 ... maxLag, read at fractional
    lags by linear interpolation. */
class Autocorrelation
{
public:
    Autocorrelation (const std::vector<float>& e, int maxLag)
    {
        const int n = (int) e.size();
        // table[0] stays 0. The table is cut to the envelope's length, with at least one entry.
        // Each lag divides by its n - lag pairs, so long lags aren't penalised for having fewer of
        // them.
        table.assign ((size_t) std::max (1, std::min (maxLag + 1, n)), 0.0);
        for (int lag = 1; lag < (int) table.size(); ++lag)
        {
            double sum = 0.0;
            for (int j = lag; j < n; ++j)
                sum += (double) e[(size_t) j] * (double) e[(size_t) (j - lag)];
            table[(size_t) lag] = sum / (n - lag);
        }
    }

    double at (double lag) const
    {
        const double below = std::floor (lag);
        // Interpolation needs the entry above, so a lag below 0 or from size - 1 upward reads as
        // 0.
        if (below < 0.0 || below + 1.0 >= (double) table.size())
            return 0.0;
        const auto i = (size_t) below;
        return table[i] + (lag - below) * (table[i + 1] - table[i]);
    }

private:
    std::vector<double> table;
};

double interpolate (const std::vector<float>& e, double position)
{
    const auto i = (size_t) position;
    const double fraction = position - (double) i;
    return e[i] + fraction * ((double) e[i + 1] - (double) e[i]);
}

// Mean envelope along a pulse train of `period` values, best over start phases 0 to ceil(period) -
// 1. At 120 BPM and 172.27 values per second the period is 86.13, so 87 phases are tried.
double combScore (const std::vector<float>& e, double period)
{
    const double end = (double) e.size() - 1.0;
    const int phases = (int) std::ceil (period);
    double best = 0.0;
    for (int phase = 0; phase < phases; ++phase)
    {
        double sum = 0.0;
        int count = 0;
        // Positions are computed from the count rather than by adding period repeatedly, so
        // rounding doesn't drift. Stopping below size - 1 keeps interpolate()'s i + 1 in range.
        for (double position = phase; position < end; position = phase + (count + 1) * period)
        {
            sum += interpolate (e, position);
            ++count;
        }
        if (count > 0)
            best = std::max (best, sum / count);
    }
    return best;
}

double tempoPrior (double bpm)
{
    // Gaussian over octaves from 125 BPM, 0.9 octave wide: 125 gives 1, while 62.5 and 250 give
    // about 0.54.
    const double octaves = std::log2 (bpm / 125.0) / 0.9;
    return std::exp (-0.5 * octaves * octaves);
}
} // namespace

std::vector<float> onsetEnvelope (const std::vector<float>& samples, double sampleRate)
{
    std::vector<float> flux;
    if (sampleRate <= 0 || samples.size() < (size_t) fftSize)
        return flux;

    // Only bins up to 8 kHz count: bin 371 of 512 at 22050 Hz, capped at 512 for rates of 16 kHz
    // or below.
    const int highestBin = std::min ((int) (fftSize * 8000.0 / sampleRate), fftSize / 2);
    const size_t frames = (samples.size() - fftSize) / hop + 1;
    flux.reserve (frames);

    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> window ((size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // The frequency-only transform works in place over 2 * fftSize floats, and the upper half is
    // zeroed each frame.
    std::vector<float> data (2 * (size_t) fftSize);
    std::vector<float> previous ((size_t) highestBin + 1, 0.0f);

    for (size_t frame = 0; frame < frames; ++frame)
    {
        std::copy_n (samples.begin() + (std::ptrdiff_t) (frame * hop), fftSize, data.begin());
        std::fill (data.begin() + fftSize, data.end(), 0.0f);
        window.multiplyWithWindowingTable (data.data(), (size_t) fftSize);
        fft.performFrequencyOnlyForwardTransform (data.data(), true);

        double sum = 0.0;
        for (int k = 1; k <= highestBin; ++k)
        {
            const float compressed = std::log (1.0f + 100.0f * data[(size_t) k]);
            sum += std::max (0.0f, compressed - previous[(size_t) k]);
            previous[(size_t) k] = compressed;
        }
        flux.push_back ((float) sum);
    }
    // The first frame is compared with nothing, so its rise means nothing.
    flux[0] = 0.0f;

    const double envelopeRate = sampleRate / hop;
    // 0.2 s on each side: at 172.27 values per second that is 34 values, so up to 69 values are
    // averaged, fewer near the ends.
    const int halfWidth = std::max (1, (int) (envelopeRate * 0.2));
    const int n = (int) flux.size();

    // Moving mean over the inclusive window, from running sums.
    std::vector<double> prefix ((size_t) n + 1, 0.0);
    for (int i = 0; i < n; ++i)
        prefix[(size_t) i + 1] = prefix[(size_t) i] + flux[(size_t) i];

    std::vector<float> envelope ((size_t) n);
    for (int l = 0; l < n; ++l)
    {
        const int from = std::max (0, l - halfWidth);
        const int to = std::min (n - 1, l + halfWidth);
        const double mean = (prefix[(size_t) to + 1] - prefix[(size_t) from]) / (to - from + 1);
        envelope[(size_t) l] = (float) std::max (0.0, flux[(size_t) l] - mean);
    }
    return envelope;
}

RefinedTempo refineTempo (const std::vector<float>& envelope, double envelopeRate, double x)
{
    RefinedTempo best { x, 0.0 };
    if (envelope.size() < 2)
        return best;

    // About 101 candidates. The strict comparison keeps the lowest tempo among equal scores.
    for (double a = x - 1.0; a <= x + 1.0; a += 0.02)
    {
        const double score = combScore (envelope, envelopeRate * 60.0 / a);
        if (score > best.score)
            best = { a, score };
    }
    return best;
}

double foldTempo (double bpm)
{
    // Tempos that aren't positive and finite are returned unchanged, since zero or infinity would
    // never leave the loops. For example, 60 becomes 120 and 180 becomes 90.
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        return bpm;
    while (bpm < 88.0)
        bpm *= 2.0;
    while (bpm >= 180.0)
        bpm /= 2.0;
    return bpm;
}

double roundTempo (double bpm)
{
    return std::round (bpm * 100.0) / 100.0;
}

RefinedTempo coarseTempo (const std::vector<float>& envelope, double envelopeRate)
{
    // Lags reach four beats at 60 BPM, whose beat lag is envelopeRate; the extra 2 leave the entry
    // that at() interpolates with.
    const int maxLag = (int) std::ceil (4.0 * envelopeRate) + 2;
    const Autocorrelation a (envelope, maxLag);

    RefinedTempo best { 0.0, -std::numeric_limits<double>::infinity() };
    for (int step = 0; step <= 280; ++step)
    {
        const double t = 60.0 + 0.5 * step;
        const double m = envelopeRate * 60.0 / t;
        // m is the beat lag in envelope values. A tempo whose double, quadruple and half lags also
        // correlate scores higher.
        const double score = tempoPrior (t) * (a.at (m) + 0.5 * a.at (2.0 * m) + 0.25 * a.at (4.0 * m) + 0.5 * a.at (m / 2.0));
        if (score > best.score)
            best = { t, score };
    }
    return best;
}

TempoEstimate tempoFromEnvelope (const std::vector<float>& envelope, double envelopeRate)
{
    TempoEstimate none;
    // Needs 8 s of envelope, which at 172.27 values per second is 1378 values.
    if (envelopeRate <= 0 || envelope.size() < (size_t) (envelopeRate * 8.0))
        return none;

    double energy = 0.0;
    for (float v : envelope)
        energy += (double) v * v;
    if (! (energy > 0.0))
        return none;

    const auto coarse = coarseTempo (envelope, envelopeRate);
    if (! (coarse.score > 0.0))
        return none;

    auto refined = refineTempo (envelope, envelopeRate, coarse.bpm);
    // Applies to coarse tempos from about 103.3 to 121.3; for example, 110 also tries 165.
    const double faster = 1.5 * coarse.bpm;
    if (faster >= 155.0 && faster <= 182.0)
    {
        const auto alternative = refineTempo (envelope, envelopeRate, faster);
        if (alternative.score > refined.score)
            refined = alternative;
    }

    return { roundTempo (foldTempo (refined.bpm)), true };
}

TempoEstimate estimateBpm (const std::vector<float>& samples, double sampleRate)
{
    return tempoFromEnvelope (onsetEnvelope (samples, sampleRate), sampleRate / hop);
}
} // namespace zelvo::Analysis

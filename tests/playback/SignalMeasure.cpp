/*
 * Measures rendered audio for the playback tests. It finds the amplitude of a known tone by least
 * squares and the strongest frequency with a windowed FFT. It also gives the largest step between
 * neighbouring samples, the RMS of a range, and where a sliding mean square first drops below a
 * level. Each function only reads the vector it is given and keeps no state.
 */
#include "SignalMeasure.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace zelvo::test
{
double amplitudeAt (const std::vector<float>& signal, double frequency, double sampleRate)
{
    // Normal equations of x[i] ~ a sin(wi) + b cos(wi).
    const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;

    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double s = std::sin (w * (double) i), c = std::cos (w * (double) i);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += signal[i] * s;
        xc += signal[i] * c;
    }

    // Cramer's rule on the matrix [[ss, sc], [sc, cc]]. For x = 0.5 sin(wi + p) over whole cycles,
    // a = 0.5 cos p and b = 0.5 sin p, so the result is 0.5 whatever the phase.
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    return std::sqrt (a * a + b * b);
}

double dominantFrequency (const std::vector<float>& signal, double sampleRate)
{
    // Picks the largest power of two not above the signal length, capped at 2^18. For example,
    // 139200 samples give order 17 and size 131072, and the samples past that are not used.
    int order = 1;
    while ((size_t) (1 << (order + 1)) <= signal.size() && order < 18)
        ++order;

    const int size = 1 << order;
    // The buffer is twice the FFT size because the JUCE frequency-only transform works in place on
    // 2 * size values. The upper half starts zeroed.
    std::vector<float> data ((size_t) (2 * size), 0.0f);
    std::copy (signal.begin(), signal.begin() + size, data.begin());

    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
    window.multiplyWithWindowingTable (data.data(), (size_t) size);
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data());

    // Only bins 1 to size/2 - 1 are searched, so best - 1 and best + 1 below are always valid
    // bins.
    size_t best = 1;
    for (size_t b = 1; b < (size_t) size / 2; ++b)
        if (data[b] > data[best])
            best = b;

    const double left = std::log (data[best - 1] + 1e-30);
    const double centre = std::log (data[best] + 1e-30);
    const double right = std::log (data[best + 1] + 1e-30);
    // This is the vertex of the parabola through the three log magnitudes, within half a bin of
    // best when the centre is the largest. The 1e-30 keeps log finite on empty bins. At 48000 Hz
    // and size 131072 a bin is about 0.366 Hz.
    const double offset = 0.5 * (left - right) / (left - 2.0 * centre + right);
    return ((double) best + offset) * sampleRate / size;
}

float largestStep (const std::vector<float>& signal, size_t from, size_t to)
{
    // Clamping makes the default `to` mean the end of the signal. A range of fewer than two
    // samples gives 0.
    to = std::min (to, signal.size());
    float largest = 0.0f;
    for (size_t i = from + 1; i < to; ++i)
        largest = std::max (largest, std::abs (signal[i] - signal[i - 1]));
    return largest;
}

double rms (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) signal[i] * signal[i];
    return std::sqrt (sum / (double) (to - from));
}

long meanSquareFallsBelow (const std::vector<float>& signal, double level, int window, std::size_t from)
{
    // The window for centre c covers [c - half, c - half + window). A start too close to either
    // end returns -1 at once.
    const auto half = (std::size_t) window / 2;
    if (from < half || from + half >= signal.size())
        return -1;

    double sum = 0.0;
    for (std::size_t i = from - half; i < from - half + (std::size_t) window; ++i)
        sum += (double) signal[i] * signal[i];

    // The level is checked before sliding, so `from` itself can be the answer. Each step then
    // drops the oldest square and adds the next, instead of summing the whole window again.
    for (std::size_t centre = from; centre + half < signal.size(); ++centre)
    {
        if (sum / window < level)
            return (long) centre;

        const std::size_t leaving = centre - half, entering = centre - half + (std::size_t) window;
        if (entering >= signal.size())
            break;
        sum += (double) signal[entering] * signal[entering] - (double) signal[leaving] * signal[leaving];
    }
    return -1;
}

} // namespace zelvo::test

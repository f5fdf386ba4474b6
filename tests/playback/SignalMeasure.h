#pragma once

#include <cstddef>
#include <vector>

namespace zelvo::test
{
/** Amplitude of the component at `frequency` in `signal`, from a least-squares
    fit of a sine and a cosine at that frequency. */
double amplitudeAt (const std::vector<float>& signal, double frequency, double sampleRate);

/** Frequency of the strongest component, from a Hann-windowed FFT with
    parabolic interpolation of the log magnitude (a few thousandths of a bin). */
double dominantFrequency (const std::vector<float>& signal, double sampleRate);

/** Largest absolute difference between neighbouring samples. */
float largestStep (const std::vector<float>& signal, std::size_t from = 0, std::size_t to = (std::size_t) -1);

/** Root mean square of samples [from, to). */
double rms (const std::vector<float>& signal, std::size_t from, std::size_t to);

/** First index at or after `from` where the mean square over `window`
    samples centred on it falls below `level`: for a tone that stops, the
    sample where it stops when `level` is half its mean square. -1 if never. */
long meanSquareFallsBelow (const std::vector<float>& signal, double level, int window, std::size_t from);
} // namespace zelvo::test

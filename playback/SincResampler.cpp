#include "playback/SincResampler.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace zelvo
{
namespace
{
    constexpr int numPhases = 256;

    // Each row is padded with zero taps to a whole number of vector steps.
    constexpr int vectorStep = 16;
    constexpr int rowLength = (SincResampler::numTaps + vectorStep - 1) / vectorStep * vectorStep;
    constexpr double pi = 3.14159265358979323846264338327950288;

    double windowedSinc (double distance)
    {
        const double d = std::abs (distance);
        if (d >= (double) SincResampler::halfWidth)
            return 0.0;
        if (d == 0.0)
            return 1.0;

        const double window = 0.5 * (1.0 + std::cos (pi * d / SincResampler::halfWidth));
        return window * std::sin (pi * d) / (pi * d);
    }

    /** Row p holds the taps for a position p / numPhases past a whole frame:
        tap j weighs the frame (j - historyFrames) frames from the current one.
        The extra last row (a whole frame on) lets every phase interpolate. */
    const std::vector<float>& kernelTable()
    {
        static const std::vector<float> table = []
        {
            std::vector<float> rows ((size_t) ((numPhases + 1) * rowLength), 0.0f);
            for (int p = 0; p <= numPhases; ++p)
                for (int j = 0; j < SincResampler::numTaps; ++j)
                {
                    const double distance = (double) p / numPhases + SincResampler::historyFrames - j;
                    rows[(size_t) (p * rowLength + j)] = (float) windowedSinc (distance);
                }
            return rows;
        }();
        return table;
    }
} // namespace

SincResampler::SincResampler()
{
    // Build the shared table here rather than on the render thread.
    kernelTable();
}

int SincResampler::framesNeeded (double ratio, int numOutputFrames) noexcept
{
    // The padding taps read (with zero weight) a few frames past the kernel.
    return (int) std::ceil (ratio * numOutputFrames) + rowLength - historyFrames + 1;
}

// On x86-64 the loop is also built for AVX2 with fused multiply-add, picked at
// load time on machines that have it; elsewhere the portable build runs. Not
// under ThreadSanitizer: it instruments the function that picks the build,
// which runs while the program is being loaded, before the sanitizer is ready.
#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
 #define ZELVO_RESAMPLER_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define ZELVO_RESAMPLER_CLONES
#endif

#if defined(__GNUC__) && ! defined(__clang__)
 // Vectors of AVX size are passed in registers in the AVX2 build and through
 // memory in the portable one. The helpers below are always inlined, so each
 // build of the loop gets its own copy and no call ever crosses the two: at
 // -O0 the AVX2 loop would otherwise call the portable helpers and read their
 // results from the wrong place.
 #pragma GCC diagnostic ignored "-Wpsabi"
 #define ZELVO_VECTOR_HELPER __attribute__ ((always_inline)) inline
#else
 #define ZELVO_VECTOR_HELPER inline
#endif

namespace
{
    // Eight floats; the compiler maps it onto whatever vector registers the target has.
    typedef float Lanes __attribute__ ((vector_size (32)));
    constexpr int laneCount = (int) (sizeof (Lanes) / sizeof (float));
    static_assert (rowLength % (2 * laneCount) == 0);

    ZELVO_VECTOR_HELPER Lanes load (const float* p) noexcept
    {
        Lanes v;
        std::memcpy (&v, p, sizeof (v)); // unaligned load
        return v;
    }

    ZELVO_VECTOR_HELPER float sum (Lanes v) noexcept
    {
        float total = 0.0f;
        for (int q = 0; q < laneCount; ++q)
            total += v[q];
        return total;
    }

    ZELVO_RESAMPLER_CLONES
    double interpolate (const float* table, double ratio, double pos,
                        const float* left, const float* right,
                        float* outLeft, float* outRight, int numOutputFrames) noexcept
    {
        for (int i = 0; i < numOutputFrames; ++i)
        {
            const int whole = (int) pos;
            const double phase = (pos - whole) * numPhases;
            const int row = (int) phase;
            const float t = (float) (phase - row);

            const float* const k0 = table + row * rowLength;
            const float* const k1 = k0 + rowLength;
            const float* const x0 = left + whole;
            const float* const x1 = right + whole;

            // Two accumulators per channel hide the latency of the additions.
            Lanes a0 {}, b0 {}, a1 {}, b1 {};

            for (int j = 0; j < rowLength; j += 2 * laneCount)
            {
                const Lanes c0 = load (k0 + j) + t * (load (k1 + j) - load (k0 + j));
                const Lanes c1 = load (k0 + j + laneCount) + t * (load (k1 + j + laneCount) - load (k0 + j + laneCount));
                a0 += c0 * load (x0 + j);
                a1 += c0 * load (x1 + j);
                b0 += c1 * load (x0 + j + laneCount);
                b1 += c1 * load (x1 + j + laneCount);
            }

            outLeft[i] = sum (a0 + b0);
            outRight[i] = sum (a1 + b1);
            pos += ratio;
        }

        return pos;
    }
} // namespace

int SincResampler::process (double ratio, const float* const* input, float* const* output, int numOutputFrames) noexcept
{
    const double end = interpolate (kernelTable().data(), ratio, position,
                                    input[0] - historyFrames, input[1] - historyFrames,
                                    output[0], output[1], numOutputFrames);
    const int consumed = (int) end;
    position = end - consumed;
    return consumed;
}
} // namespace zelvo

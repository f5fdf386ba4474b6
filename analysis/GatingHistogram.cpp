/*
 * Counts gating blocks in 0.1 LU bins and works out the gated integrated loudness from those
 * counts, so histograms of several songs can be added together and gated as one. addBlock puts
 * each block in a bin. add merges another histogram with sums that stop at the 32-bit maximum.
 * integratedLoudness applies the relative gate in two passes over the bins. toBytes and fromBytes
 * convert to and from a compact form that lists only the bins holding blocks, and fromBytes
 * rejects input that is not well formed.
 */
#include "analysis/GatingHistogram.h"

#include <cmath>

namespace zelvo
{
namespace
{
constexpr double relativeGate = -10.0;  // LU below the ungated mean
// One stored pair is a 2-byte bin index followed by a 4-byte count.
constexpr size_t pairBytes = 6;

// The energy a bin stands for is the one at its middle, as libebur128's
// histogram mode has it, so both give the same figures.
double binEnergy (int bin) noexcept
{
    // This inverts loudness = 10·log10(energy) − 0.691. Bin 470 stands for −70 + 0.1 × 470.5 =
    // −22.95 LUFS.
    const double loudness = GatingHistogram::lowest + GatingHistogram::step * (bin + 0.5);
    return std::pow (10.0, (loudness + 0.691) / 10.0);
}

int binOf (double loudness) noexcept
{
    // −23 LUFS gives (−23 + 70) / 0.1 = 470. The 1e-9 keeps a value that rounding leaves a hair
    // under a bin edge, such as 469.9999999, in the bin it belongs to.
    return (int) std::floor ((loudness - GatingHistogram::lowest) / GatingHistogram::step + 1e-9);
}
} // namespace

void GatingHistogram::addBlock (double loudness) noexcept
{
    if (! std::isfinite (loudness) || loudness < lowest)
        return;
    // Loudness at or above +30 LUFS falls past the last bin and is clamped into bin 999. A count
    // already at the 32-bit maximum stays there instead of wrapping to 0.
    const int bin = std::min (binOf (loudness), bins - 1);
    if (counts[(size_t) bin] < std::numeric_limits<juce::uint32>::max())
        ++counts[(size_t) bin];
}

void GatingHistogram::add (const GatingHistogram& other) noexcept
{
    for (size_t i = 0; i < counts.size(); ++i)
    {
        // The sum is formed in 64 bits and clamped, so merging stops at the 32-bit maximum rather
        // than wrapping.
        const auto sum = (juce::uint64) counts[i] + other.counts[i];
        counts[i] = (juce::uint32) std::min<juce::uint64> (sum, std::numeric_limits<juce::uint32>::max());
    }
}

juce::int64 GatingHistogram::blockCount() const noexcept
{
    juce::int64 total = 0;
    for (const auto c : counts)
        total += c;
    return total;
}

std::optional<double> GatingHistogram::integratedLoudness() const noexcept
{
    double energy = 0.0;
    juce::int64 blocks = 0;
    for (int i = 0; i < bins; ++i)
    {
        // The first pass finds the mean energy of every counted block, which sets the relative
        // gate.
        energy += counts[(size_t) i] * binEnergy (i);
        blocks += counts[(size_t) i];
    }
    if (blocks == 0)
        return std::nullopt;

    const double thresholdEnergy = energy / (double) blocks * std::pow (10.0, relativeGate / 10.0);
    const double threshold = 10.0 * std::log10 (thresholdEnergy) - 0.691;
    int first = 0;
    // A relative threshold under −70 LUFS gates nothing further, so every bin from 0 is counted.
    if (threshold >= lowest)
    {
        // A block counts when it is above the gate, and a bin's blocks all
        // stand at its middle.
        first = std::min (binOf (threshold), bins - 1);
        // Example: a threshold of −30.04 LUFS falls in bin 399, whose middle is −30.05, below the
        // gate. That bin is skipped and counting starts at bin 400.
        if (thresholdEnergy > binEnergy (first))
            ++first;
    }

    energy = 0.0;
    blocks = 0;
    for (int i = first; i < bins; ++i)
    {
        energy += counts[(size_t) i] * binEnergy (i);
        blocks += counts[(size_t) i];
    }
    if (blocks == 0)
        return std::nullopt;
    return 10.0 * std::log10 (energy / (double) blocks) - 0.691;
}

juce::MemoryBlock GatingHistogram::toBytes() const
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < bins; ++i)
    {
        // Only bins that hold blocks are written, so each occupied bin costs six bytes.
        if (counts[(size_t) i] == 0)
            continue;
        out.writeShort ((short) i);
        out.writeInt ((int) counts[(size_t) i]);
    }
    return out.getMemoryBlock();
}

std::optional<GatingHistogram> GatingHistogram::fromBytes (const juce::MemoryBlock& bytes)
{
    // The size must be a whole number of pairs and no more pairs than there are bins. An empty
    // block passes and reads back as an empty histogram.
    if (bytes.getSize() % pairBytes != 0 || bytes.getSize() > pairBytes * bins)
        return std::nullopt;

    GatingHistogram histogram;
    juce::MemoryInputStream in (bytes, false);
    while (! in.isExhausted())
    {
        // The bin is read as unsigned, so any 16-bit value above 999 is rejected below. A bin that
        // appears twice also makes the input invalid.
        const int bin = (juce::uint16) in.readShort();
        const auto count = (juce::uint32) in.readInt();
        if (bin >= bins || histogram.counts[(size_t) bin] != 0)
            return std::nullopt;
        histogram.counts[(size_t) bin] = count;
    }
    return histogram;
}
} // namespace zelvo

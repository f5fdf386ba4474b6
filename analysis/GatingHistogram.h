#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace zelvo
{
/** How many 400 ms gating blocks of a song (or of several) fell at each
    loudness, in 0.1 LU steps from -70 to +30 LUFS. Blocks under the absolute
    gate are not counted. It is all the gating needs, so album loudness is
    the gated loudness of the album's songs' histograms added together; a
    song keeps its histogram in a few hundred bytes. */
class GatingHistogram
{
public:
    static constexpr int bins = 1000;
    static constexpr double lowest = -70.0;  // LUFS, the absolute gate
    static constexpr double step = 0.1;

    /** Counts one gating block of `loudness` LUFS; quieter than the
        absolute gate, it is left out. */
    void addBlock (double loudness) noexcept;

    void add (const GatingHistogram& other) noexcept;

    juce::int64 blockCount() const noexcept;

    /** The gated integrated loudness in LUFS; none when no block passed the
        absolute gate. */
    std::optional<double> integratedLoudness() const noexcept;

    /** The stored form: pairs of little-endian bin (16 bits) and count
        (32 bits) for the bins that hold blocks. */
    juce::MemoryBlock toBytes() const;

    /** Reads the stored form back; none when it is not one. */
    static std::optional<GatingHistogram> fromBytes (const juce::MemoryBlock& bytes);

    bool operator== (const GatingHistogram& other) const noexcept { return counts == other.counts; }

private:
    std::array<juce::uint32, bins> counts {};
};
} // namespace zelvo

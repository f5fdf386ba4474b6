#pragma once

#include <optional>

namespace zelvo
{
/** The gains a file's own tags ask for, brought to one reference: dB that
    take the song (or its album) to -18 LUFS, and sample peaks where 1 is
    full scale. Each is none when the file does not say, or says nonsense. */
struct GainTags
{
    std::optional<double> trackGain;
    std::optional<double> trackPeak;
    std::optional<double> albumGain;
    std::optional<double> albumPeak;

    bool operator== (const GainTags& other) const noexcept
    {
        return trackGain == other.trackGain && trackPeak == other.trackPeak && albumGain == other.albumGain
            && albumPeak == other.albumPeak;
    }
};
} // namespace zelvo

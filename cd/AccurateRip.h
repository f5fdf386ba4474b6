#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelvo
{
/** The AccurateRip v1 and v2 checksums of one track, computed as its audio
    comes off the disc so that a rip can later be compared with other
    people's. Each stereo frame counts as one 32-bit value (left in the low
    half) multiplied by its 1-based position in the track. The disc's first
    track leaves out its first five sectors but one frame, and the last
    track its last five sectors, where drives disagree most. */
class AccurateRip
{
public:
    AccurateRip (int64_t trackFrames, bool firstTrack, bool lastTrack);

    /** Feeds interleaved 16-bit stereo frames, in order. */
    void add (const int16_t* samples, size_t frames);

    uint32_t v1() const noexcept { return sum1; }
    uint32_t v2() const noexcept { return sum2; }

    /** Eight upper-case hexadecimal digits. */
    static std::string hex (uint32_t value);

private:
    int64_t from = 1, to = 0; // multipliers that count, inclusive
    int64_t position = 0;
    uint32_t sum1 = 0, sum2 = 0;
};
} // namespace zelvo

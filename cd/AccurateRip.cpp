/*
 * Accumulates both AccurateRip sums frame by frame, counting only positions inside the window
 * chosen at construction.
 */
#include "cd/AccurateRip.h"

#include <cstdio>
#include <string>

namespace zelvo
{
namespace
{
// Five sectors of 588 stereo frames each, which is 2,940 frames.
constexpr int64_t skippedFrames = 5 * 588;
} // namespace

// On a first track the multipliers start at 2,940, so frames 1 to 2,939 are left out.
AccurateRip::AccurateRip (int64_t trackFrames, bool firstTrack, bool lastTrack)
    : from (firstTrack ? skippedFrames : 1), to (lastTrack ? trackFrames - skippedFrames : trackFrames)
{
}

void AccurateRip::add (const int16_t* samples, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
    {
        const int64_t multiplier = ++position;
        if (multiplier < from || multiplier > to)
            continue;
        // The left sample goes in the low 16 bits and the right in the high 16 bits. The casts
        // through uint16_t stop sign extension.
        const uint32_t value = (uint32_t) (uint16_t) samples[2 * i] | (uint32_t) (uint16_t) samples[2 * i + 1] << 16;
        const uint64_t product = (uint64_t) value * (uint64_t) (uint32_t) multiplier;
        sum1 += (uint32_t) product;
        // v2 adds the product's high 32 bits back in, and both sums wrap modulo 2^32.
        sum2 += (uint32_t) product + (uint32_t) (product >> 32);
    }
}

std::string AccurateRip::hex (uint32_t value)
{
    char text[9];
    std::snprintf (text, sizeof text, "%08X", value);
    return text;
}
} // namespace zelvo

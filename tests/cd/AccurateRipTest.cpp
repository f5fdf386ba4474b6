/*
 * Checks that AccurateRip's v1 and v2 sums match a direct term-by-term evaluation on generated
 * sector audio, for every combination of first-track and last-track trimming. It also checks
 * exactly where the first-track and last-track frame cut-offs fall, and the hex formatting of a
 * sum.
 */
#include "cd/AccurateRip.h"
#include "cd/DiscImages.h"
#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// The published definition, term by term, with 64-bit arithmetic.
std::pair<uint32_t, uint32_t> reference (const std::vector<int16_t>& audio, bool first, bool last)
{
    // Samples are interleaved stereo, so two int16 values make one frame.
    const int64_t frames = (int64_t) audio.size() / 2;
    uint64_t v1 = 0, v2 = 0;
    for (int64_t i = 0; i < frames; ++i)
    {
        const int64_t multiplier = i + 1;
        // At 588 frames per sector, the first track skips multipliers 1 to 2939 (frame indexes 0
        // to 2938). The last track skips the final 2940 frames, because multiplier > frames - 2940
        // covers them all.
        if ((first && multiplier < 5 * 588) || (last && multiplier > frames - 5 * 588))
            continue;
        // Left goes in the low 16 bits and right in the high 16 bits; casting through uint16_t
        // keeps a negative sample from sign-extending into the other half.
        const uint64_t value = (uint16_t) audio[2 * (size_t) i] | (uint64_t) (uint16_t) audio[2 * (size_t) i + 1] << 16;
        const uint64_t product = value * (uint64_t) multiplier;
        v1 += product & 0xffffffffu;
        // v2 adds the high half of the 64-bit product on top of the low half that v1 sums.
        v2 += (product & 0xffffffffu) + (product >> 32);
    }
    // The 64-bit totals are cut to 32 bits, which gives the same result as a sum that wraps modulo
    // 2^32 throughout.
    return { (uint32_t) v1, (uint32_t) v2 };
}

TEST (AccurateRip, MatchesTheDefinitionForEveryPositionOnTheDisc)
{
    const auto audio = test::sectorAudio (40, 9);
    const int64_t frames = (int64_t) audio.size() / 2;
    for (const bool first : { false, true })
        for (const bool last : { false, true })
        {
            AccurateRip sums (frames, first, last);
            // Feeding 1000 frames per add call checks that chunking leaves the sums unchanged; 40
            // sectors are 23520 frames, so the last chunk holds 520.
            for (int64_t done = 0; done < frames;)
            {
                const int64_t n = std::min<int64_t> (1000, frames - done);
                sums.add (audio.data() + 2 * done, (size_t) n);
                done += n;
            }
            const auto expected = reference (audio, first, last);
            EXPECT_EQ (sums.v1(), expected.first) << first << last;
            EXPECT_EQ (sums.v2(), expected.second) << first << last;
        }
}

TEST (AccurateRip, TheFirstTrackLeavesOutFiveSectorsButOneFrame)
{
    auto audio = test::sectorAudio (20, 2);
    const int64_t frames = (int64_t) audio.size() / 2;
    auto sum = [&] (const std::vector<int16_t>& a)
    {
        AccurateRip sums (frames, true, true);
        sums.add (a.data(), (size_t) frames);
        return sums.v1();
    };
    const auto base = sum (audio);
    auto changed = audio;
    // Frame 2938 has multiplier 2939, which is below 2940, so it is skipped.
    changed[2 * (5 * 588 - 2)] ^= 0x100; // the last frame left out
    EXPECT_EQ (sum (changed), base);
    changed = audio;
    changed[2 * (5 * 588 - 1)] ^= 0x100; // the first frame counted
    EXPECT_NE (sum (changed), base);
    changed = audio;
    // Frame frames-2940 has multiplier frames-2939, which is above frames-2940, so it is skipped.
    changed[2 * (size_t) (frames - 5 * 588)] ^= 0x100; // within the last five sectors
    EXPECT_EQ (sum (changed), base);
    // Eight uppercase digits, zero-padded.
    EXPECT_EQ (AccurateRip::hex (0x0a1b2c3d), "0A1B2C3D");
}
} // namespace
} // namespace zelvo

/*
 * Checks Sha1 against known digests, both in one call and fed in pieces. It then checks the
 * MusicBrainz disc-id text, the id itself, the offset table and the TOC query built from DiscToc
 * values. The TOCs here count sectors from 0, and MusicBrainz offsets add 150 to them.
 */
#include "cd/MusicBrainzDiscId.h"
#include "cd/Sha1.h"
#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
std::string hex (const Sha1::Digest& digest)
{
    // Group size 0 gives one unbroken lowercase hex string.
    return juce::String::toHexString (digest.data(), (int) digest.size(), 0).toStdString();
}

std::string sha1Of (const std::string& text) { return hex (Sha1::of (text.data(), text.size())); }

TEST (Sha1, FipsTestVectors)
{
    EXPECT_EQ (sha1Of ("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ (sha1Of (""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ (sha1Of ("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
               "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ (sha1Of ("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
               "a49b2446a02c645bf419f995b67091253a04a259");
}

TEST (Sha1, OneMillionAsFedInUnevenPieces)
{
    // A piece of 997 bytes is not a multiple of the 64-byte block, so updates cross block
    // boundaries. 1003 full pieces give 999991 bytes, and a final piece of 9 completes the
    // million.
    const std::string piece (997, 'a');
    Sha1 sha;
    size_t fed = 0;
    while (fed < 1000000)
    {
        const size_t n = std::min (piece.size(), 1000000 - fed);
        sha.update (piece.data(), n);
        fed += n;
    }
    EXPECT_EQ (hex (sha.finish()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Every track is marked as audio and numbered from 1; leadOut is taken as given.
DiscToc audioDisc (const std::vector<int>& starts, int leadOut)
{
    DiscToc toc;
    toc.firstTrack = 1;
    toc.lastTrack = (int) starts.size();
    for (size_t i = 0; i < starts.size(); ++i)
        toc.tracks.push_back ({ (int) i + 1, starts[i], true });
    toc.leadOut = leadOut;
    return toc;
}

TEST (MusicBrainzDiscId, TextOfATenTrackDisc)
{
    const auto toc = audioDisc ({ 0, 15000, 30000, 45000, 60000, 75000, 90000, 105000, 120000, 135000 }, 150000);
    const auto text = musicBrainzDiscIdText (toc);
    ASSERT_EQ (text.length(), 4 + 8 + 99 * 8);
    // "01" and "0A" are the first and last tracks, "00024A86" is the lead-out 150000+150 = 150150,
    // and "00000096" is track 1 at 0+150.
    EXPECT_TRUE (text.startsWith ("010A00024A8600000096"));
    // Track 2's slot holds 15000+150 = 15150, as 8 uppercase hex digits.
    EXPECT_EQ (text.substring (20, 28), juce::String::toHexString (15150).toUpperCase().paddedLeft ('0', 8));
    // The slots after the ten tracks are all zero.
    EXPECT_TRUE (text.substring (4 + 8 + 10 * 8).containsOnly ("0"));
}

TEST (MusicBrainzDiscId, PublishedDiscs)
{
    // A plain audio disc as its MusicBrainz entry gives it.
    {
        // These are MusicBrainz offsets, so 150 is subtracted to get TOC starts, including the
        // lead-out.
        const std::vector<int> offsets { 150, 17510, 33275, 45910, 57805, 78310, 94650, 109580, 132010,
                                         149160, 165115, 177710, 203325, 215555, 235590 };
        std::vector<int> starts;
        for (const auto o : offsets)
            starts.push_back (o - 150);
        EXPECT_EQ (musicBrainzDiscId (audioDisc (starts, 258725 - 150)), "TqvKjMu7dMliSfmVEBtrL7sBSno-");
    }
    // An enhanced disc: ten audio tracks and a data session, which the id leaves out.
    {
        const std::vector<int> offsets { 150, 12767, 40487, 63225, 93410, 118115, 151865, 184340, 215260, 247455 };
        std::vector<int> starts;
        for (const auto o : offsets)
            starts.push_back (o - 150);
        auto toc = audioDisc (starts, 0);
        // The data track starts one sessionGap after the end of the last audio track.
        const int dataStart = 270335 - 150 + DiscToc::sessionGap;
        toc.tracks.push_back ({ 11, dataStart, false });
        toc.lastTrack = 11;
        toc.leadOut = dataStart + 20000;
        EXPECT_EQ (musicBrainzDiscId (toc), "9AQWqQ0eCCwktwPPrIUIYkUw2Uo-");
        // The table leaves out the data track, so last is 10 and the lead-out is dataStart -
        // sessionGap + 150 = 270335.
        EXPECT_EQ (MusicBrainzDiscTable::of (toc).last, 10);
        EXPECT_EQ (MusicBrainzDiscTable::of (toc).leadOut, 270335);
    }
}

TEST (MusicBrainzDiscId, NoAudioNoId)
{
    // A TOC with no tracks gives an empty id.
    EXPECT_TRUE (musicBrainzDiscId (DiscToc {}).isEmpty());
}

TEST (MusicBrainzDiscId, TocQueryListsEveryOffset)
{
    const auto toc = audioDisc ({ 0, 1000, 2500 }, 4000);
    // The query is first track, last track, lead-out + 150, then each start + 150: 4000→4150,
    // 0→150, 1000→1150, 2500→2650.
    EXPECT_EQ (MusicBrainzDiscTable::of (toc).tocQuery(), "1+3+4150+150+1150+2650");
}
} // namespace
} // namespace zelvo

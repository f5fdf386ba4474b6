/*
 * Table-driven tests of the pure matching functions in coverMatching: text normalising, the
 * primary-artist key, splitting a title into base and version, classifying version text, building
 * the search query, scoring one candidate and ranking a list. Each case prints its input or name
 * on failure, so a failing row can be found in its table. The candidate helper builds a
 * CoverCandidate with a fixed image address and, unless told otherwise, service Deezer and
 * duration 0.
 */
#include "online/CoverMatching.h"

#include <gtest/gtest.h>

namespace zelvo
{
using namespace coverMatching;

namespace
{
// A duration of 0.0 is the default, as in most scoring cases where the song's length is also 0.
// The image address is a fixed loopback URL, so every candidate has one.
CoverCandidate candidate (const char* artist, const char* title, const char* album, double duration = 0.0,
                          const char* service = "Deezer")
{
    CoverCandidate c;
    c.service = service;
    c.artist = juce::String::fromUTF8 (artist);
    c.title = juce::String::fromUTF8 (title);
    c.album = juce::String::fromUTF8 (album);
    c.duration = duration;
    c.imageUrl = "http://127.0.0.1/x.jpg";
    return c;
}
} // namespace

TEST (CoverMatching, Normalise)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Normalising lower-cases text and turns runs of punctuation, slashes, underscores and dashes
    // into single spaces, trimmed at both ends. Digits stay. Text made only of punctuation becomes
    // empty. The escaped byte strings are read through fromUTF8 on both sides.
    for (const auto& c : { Case { "  Hello,  World!! ", "hello world" }, Case { "AC/DC", "ac dc" },
                           Case { "Beyonc\xc3\xa9 - D\xc3\x89J\xc3\x80 VU", "beyonc\xc3\xa9 d\xc3\xa9j\xc3\xa0 vu" },
                           Case { "...", "" }, Case { "", "" }, Case { "a_b-c", "a b c" }, Case { "Track 01", "track 01" } })
        EXPECT_EQ (normalise (juce::String::fromUTF8 (c.in)), juce::String::fromUTF8 (c.out)) << c.in;
}

TEST (CoverMatching, PrimaryArtistKey)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // The key is the normalised part before the first joiner: feat., &, comma, x, vs., and, or
    // semicolon. "van" inside a name is not a joiner. A leading "&" leaves what follows it.
    for (const auto& c : { Case { "Daft Punk feat. Pharrell", "daft punk" }, Case { "A & B", "a" }, Case { "A, B", "a" },
                           Case { "A x B", "a" }, Case { "A vs. B", "a" }, Case { "A and B", "a" }, Case { "A; B", "a" },
                           Case { "Armin van Buuren", "armin van buuren" }, Case { "& Friends", "friends" } })
        EXPECT_EQ (primaryArtistKey (c.in), c.out) << c.in;
}

TEST (CoverMatching, TitleSplitting)
{
    struct Case
    {
        const char* title;
        const char* base;
        const char* version;
    };
    // Bracket groups at the end become the version, joined with spaces. A dash tail became the
    // version for the "... Mix" tails here but stayed in the base for "Live at Wembley". An
    // unclosed bracket stays in the base, and a title that is only a bracket keeps its content as
    // the base.
    const Case cases[] = {
        { "Song", "song", "" },
        { "Song (Radio Edit)", "song", "radio edit" },
        { "Song (Club Remix) [Remastered]", "song", "club remix remastered" },
        { "Song - Extended Mix", "song", "extended mix" },
        { "Song - Live at Wembley", "song live at wembley", "" },
        // The dash rule runs after the brackets, which then no longer end the title.
        { "Song (feat. X) - Dub Mix", "song feat x", "dub mix" },
        // A featured artist outside brackets is cut first, with all behind it.
        { "Song feat. X (Club Mix)", "song", "" },
        { "(Intro)", "intro", "" },
        { "Song (unclosed", "song unclosed", "" },
    };
    for (const auto& c : cases)
    {
        const auto split = splitTitle (c.title);
        EXPECT_EQ (split.base, c.base) << c.title;
        EXPECT_EQ (split.version, c.version) << c.title;
    }
}

TEST (CoverMatching, VersionKinds)
{
    // Plain versions are empty text or edits, remasters with or without a year, original mixes and
    // album versions. "remixed" is not plain.
    for (auto v : { "", "original mix", "radio edit", "remastered 2009", "remaster", "album version" })
        EXPECT_TRUE (isPlainVersion (v)) << v;
    for (auto v : { "club remix", "live", "acoustic", "remixed" })
        EXPECT_FALSE (isPlainVersion (v)) << v;

    // Remix-like covers remix and rework wording. Plain versions and live do not count.
    EXPECT_TRUE (isRemixLike ("club remix"));
    EXPECT_TRUE (isRemixLike ("tiesto rework"));
    EXPECT_FALSE (isRemixLike ("radio edit")); // plain
    EXPECT_FALSE (isRemixLike ("live"));

    // versionWords keeps the distinguishing words. "club remix" gives none, "tiesto s remix vs x"
    // keeps only "tiesto", and "live at wembley" keeps all three.
    EXPECT_EQ (versionWords ("club remix"), juce::StringArray());
    EXPECT_EQ (versionWords ("tiesto s remix vs x"), juce::StringArray ("tiesto"));
    EXPECT_EQ (versionWords ("live at wembley"), juce::StringArray ({ "live", "at", "wembley" }));
}

TEST (CoverMatching, SearchQuery)
{
    // A plain version is dropped from the query, a remix version is appended in normalised form,
    // and a dash tail stays as written.
    EXPECT_EQ (searchQuery ("Artist", "Song (Radio Edit)"), "Artist Song");
    EXPECT_EQ (searchQuery ("Artist", "Song (Club Remix)"), "Artist Song club remix");
    EXPECT_EQ (searchQuery ("Artist", "Song - Extended Mix"), "Artist Song - Extended Mix");
}

TEST (CoverMatching, Scoring)
{
    struct Case
    {
        const char* name;
        const char* artist;
        const char* title;
        double length;
        CoverCandidate found;
        double score;
        bool exact;
    };
    // Worked points read from the table: artist and title agreeing give 100, an album that fits
    // (the title itself, a single, an EP, or one holding the version words) adds 8, and a length
    // within 8 s adds 6, so 100 + 8 + 6 = 114. A compilation costs 10 (90), a version mismatch 20
    // (80), and another artist, no artist or another title leave 60. Cases scoring 90 or more are
    // exact here, and those at 80 or less are not.
    const Case cases[] = {
        { "everything matches", "Artist", "Song", 200.0, candidate ("Artist", "Song", "Song", 205.0), 114.0, true },
        { "length off by more than 8 s", "Artist", "Song", 200.0, candidate ("Artist", "Song", "Other", 209.0), 100.0, true },
        { "a plain version against none", "Artist", "Song (Radio Edit)", 0.0, candidate ("Artist", "Song", "Other"), 100.0, true },
        { "club remix against original mix", "Artist", "Song (Club Remix)", 0.0,
          candidate ("Artist", "Song (Original Mix)", "Other"), 80.0, false },
        { "a remix when the song is the original", "Artist", "Song", 0.0, candidate ("Artist", "Song (X Remix)", "Other"), 80.0, false },
        { "version words found in the album", "Artist", "Song (Tiesto Remix)", 0.0,
          candidate ("Artist", "Song", "Song (Tiesto Remixes)"), 108.0, true },
        { "compilation counts once", "Artist", "Song", 0.0, candidate ("Artist", "Song", "Greatest Hits Vol. 2"), 90.0, true },
        { "a single fits", "Artist", "Song", 0.0, candidate ("Artist", "Song", "Song - Single"), 108.0, true },
        { "an EP fits", "Artist", "Song", 0.0, candidate ("Artist", "Song", "Things EP"), 108.0, true },
        { "featured artists on either side", "Artist feat. Guest", "Song", 0.0, candidate ("Artist & Other", "Song", "Other"), 100.0, true },
        { "another artist", "Artist", "Song", 0.0, candidate ("Somebody", "Song", "Other"), 60.0, false },
        { "the song has no artist", "", "Song", 0.0, candidate ("Artist", "Song", "Other"), 60.0, false },
        { "another title", "Artist", "Song", 0.0, candidate ("Artist", "Other Song", "Other"), 60.0, false },
    };
    // Taken by value because the table is const and score writes its result into c.found.
    for (auto c : cases)
    {
        score (c.found, c.artist, c.title, c.length);
        EXPECT_DOUBLE_EQ (c.found.score, c.score) << c.name;
        EXPECT_EQ (c.found.exact, c.exact) << c.name;
    }
}

TEST (CoverMatching, RankingOrdersStablyAndKeepsOneEntryPerAlbumAndArtist)
{
    // Sorted by score, highest first, with equal scores keeping their input order. The fourth
    // candidate normalises to the same album and artist as the first, so the later one is dropped
    // and the Deezer entry stays, leaving 4 of 5.
    std::vector<CoverCandidate> found {
        candidate ("Artist", "Song", "Other", 0.0, "Deezer"),              // 100
        candidate ("Somebody", "Song", "X", 0.0, "Deezer"),                // 60
        candidate ("Artist", "Song", "Song", 0.0, "iTunes"),               // 108
        candidate ("ARTIST!", "Song (Radio Edit)", "other", 0.0, "iTunes"), // 100, same album and artist as the first
        candidate ("Artist", "Song", "Another", 0.0, "iTunes"),            // 100
    };
    rank (found, "Artist", "Song", 0.0);
    ASSERT_EQ (found.size(), 4u);
    EXPECT_EQ (found[0].album, "Song");
    EXPECT_EQ (found[1].album, "Other");
    EXPECT_EQ (found[1].service, "Deezer");
    EXPECT_EQ (found[2].album, "Another");
    EXPECT_EQ (found[3].artist, "Somebody");
}
} // namespace zelvo

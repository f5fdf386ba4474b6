#include "library/Library.h"
#include "library/SongOrder.h"

#include <gtest/gtest.h>

#include <random>

namespace zelvo
{
namespace
{
struct Fields
{
    juce::int64 id;
    const char* title;
    const char* artist;
    const char* album;
    int track;
    double bpm;
    const char* keyRoot;
    const char* keyScale;
    double duration;
    juce::int64 addedAt;
    int playCount;
    int year;
    int bitrate;
};

// Every order has ties here (which must keep this input order), unknown
// values (empty texts, BPM 0 and below, year 0, bitrate 0) and case or digit
// differences that only a natural, case-insensitive comparison gets right.
const std::vector<Song>& mixedSongs()
{
    static const std::vector<Song> songs = []
    {
        const Fields rows[] = {
            { 1, "x2",  "beta",  "Alpha",   2, 120.0, "A",  "minor", 200.0, 100, 3, 1999, 320 },
            { 2, "x1",  "",      "",        1,   0.0, "",   "",      100.0, 200, 0,    0,   0 },
            { 3, "x10", "Alpha", "alpha",   1,  90.5, "C",  "major", 200.0, 100, 3, 2005, 128 },
            { 4, "x3",  "alpha", "Beta 10", 0, 120.0, "C#", "minor",  50.0,  50, 7, 1999, 320 },
            { 5, "X1",  "Beta",  "Beta 9",  3,  -1.0, "A",  "minor", 3600.0, 300, 1,   0,  64 },
        };

        std::vector<Song> list;
        for (const auto& r : rows)
        {
            Song s;
            s.id = r.id;
            s.title = r.title;
            s.artist = r.artist;
            s.album = r.album;
            s.trackNo = r.track;
            s.bpm = r.bpm;
            s.keyRoot = r.keyRoot;
            s.keyScale = r.keyScale;
            s.duration = r.duration;
            s.addedAt = r.addedAt;
            s.playCount = r.playCount;
            s.year = r.year;
            s.bitrate = r.bitrate;
            list.push_back (s);
        }
        return list;
    }();
    return songs;
}

// Titles b, (empty), A, a10, a9 with ids 1..5.
const std::vector<Song>& titleSongs()
{
    static const std::vector<Song> songs = []
    {
        std::vector<Song> list;
        juce::int64 id = 0;
        for (auto* title : { "b", "", "A", "a10", "a9" })
        {
            Song s;
            s.id = ++id;
            s.title = title;
            list.push_back (s);
        }
        return list;
    }();
    return songs;
}

struct SortCase
{
    int sort; // the stored number, so the numbering itself is checked
    bool titlesOnly;
    std::vector<juce::int64> expectedIds;
};

void PrintTo (const SortCase& c, std::ostream* os)
{
    *os << "order " << c.sort << (c.titlesOnly ? " on titles" : " on mixed songs");
}

std::string caseName (const ::testing::TestParamInfo<SortCase>& c)
{
    return "order" + std::to_string (c.param.sort) + (c.param.titlesOnly ? "Titles" : "Mixed");
}

class SortOrder : public ::testing::TestWithParam<SortCase>
{
};

TEST_P (SortOrder, ListsSongsInTheExpectedOrder)
{
    const auto& c = GetParam();
    const auto& input = c.titlesOnly ? titleSongs() : mixedSongs();
    EXPECT_EQ (Library::idsOf (Library::sorted (input, static_cast<SongSort> (c.sort))), c.expectedIds);
}

INSTANTIATE_TEST_SUITE_P (AllOrders, SortOrder, ::testing::Values (
    SortCase { 0, true,  { 3, 5, 4, 1, 2 } },  // A, a9, a10, b, (empty)
    SortCase { 1, true,  { 2, 1, 4, 5, 3 } },  // (empty), b, a10, a9, A
    SortCase { 0, false, { 2, 5, 1, 4, 3 } },  // x1 = X1 keep input order; x10 after x3
    SortCase { 1, false, { 3, 4, 1, 2, 5 } },
    SortCase { 2, false, { 4, 3, 5, 1, 2 } },  // artist, then title; empty artist last
    SortCase { 3, false, { 2, 5, 1, 4, 3 } },  // artist descending, title still ascending
    SortCase { 4, false, { 3, 1, 5, 4, 2 } },  // album (Beta 9 before Beta 10), then track
    SortCase { 5, false, { 2, 4, 5, 3, 1 } },  // album descending, track still ascending
    SortCase { 6, false, { 3, 1, 4, 2, 5 } },  // no tempo (0, negative) last
    SortCase { 7, false, { 1, 4, 3, 2, 5 } },  // and last when descending too
    SortCase { 8, false, { 1, 5, 3, 4, 2 } },  // Am, Am, C, C#m, (none)
    SortCase { 9, false, { 2, 4, 3, 1, 5 } },
    SortCase { 10, false, { 4, 2, 1, 3, 5 } },
    SortCase { 11, false, { 5, 1, 3, 2, 4 } },
    SortCase { 12, false, { 5, 2, 3, 1, 4 } }, // same time added: higher id first
    SortCase { 13, false, { 4, 1, 3, 2, 5 } }, // same time added: lower id first
    SortCase { 14, false, { 4, 1, 3, 5, 2 } },
    SortCase { 15, false, { 2, 5, 1, 3, 4 } },
    SortCase { 16, false, { 3, 1, 4, 2, 5 } }, // year 0 last
    SortCase { 17, false, { 1, 4, 3, 2, 5 } }, // year 0 last here too
    SortCase { 18, false, { 5, 3, 1, 4, 2 } }, // bitrate 0 last
    SortCase { 19, false, { 1, 4, 3, 5, 2 } }),
    caseName);

// The sorts take shortcuts on plain ASCII prefixes; whatever the text, they
// must order exactly as the text comparison itself does.
TEST (SongText, SortsOrderExactlyAsTheTextComparison)
{
    const std::vector<const char*> pieces { "a", "A", "b", "Z", "z", " ", "  ", "\t", "!", "_", "[", "~", "-", "0", "1", "07",
                                     "10", "2", "\xc3\xa9", "\xc3\x96", "\xc4\xb1", "the ", "The  ", "abcdefghijklmnop", "ABCDEFGHIJKLMNOP" };
    std::mt19937 rng (7);
    std::vector<Song> songs;
    for (int i = 0; i < 3000; ++i)
    {
        Song s;
        s.id = i + 1;
        for (auto* field : { &s.title, &s.artist })
        {
            const int count = (int) (rng() % 7); // some texts stay empty
            for (int p = 0; p < count; ++p)
                *field += juce::String::fromUTF8 (pieces[rng() % pieces.size()]);
        }
        songs.push_back (s);
    }

    const auto reference = [&] (bool descending, bool byArtist)
    {
        auto copy = songs;
        std::stable_sort (copy.begin(), copy.end(), [&] (const Song& a, const Song& b)
        {
            const auto& x = byArtist ? a.artist : a.title;
            const auto& y = byArtist ? b.artist : b.title;
            const int c = descending ? compareSongText (y, x) : compareSongText (x, y);
            if (c != 0 || ! byArtist)
                return c < 0;
            return compareSongText (a.title, b.title) < 0;
        });
        return Library::idsOf (copy);
    };

    EXPECT_EQ (Library::idsOf (Library::sorted (songs, SongSort::titleAscending)), reference (false, false));
    EXPECT_EQ (Library::idsOf (Library::sorted (songs, SongSort::titleDescending)), reference (true, false));
    EXPECT_EQ (Library::idsOf (Library::sorted (songs, SongSort::artistAscending)), reference (false, true));
    EXPECT_EQ (Library::idsOf (Library::sorted (songs, SongSort::artistDescending)), reference (true, true));
}

TEST (SongText, EmptyComesAfterTextAndDigitRunsCompareByValue)
{
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        { "", "a", 1 },
        { "a", "", -1 },
        { "", "", 0 },
        { "Track 2", "track 10", -1 },
        { "ABBA", "abba", 0 },
        { "The Zombies", "Abba", 1 }, // articles are not skipped
    };

    for (const auto& c : cases)
    {
        const int r = compareSongText (c.a, c.b);
        EXPECT_EQ ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST (SongText, KeyTextAndDurationFormats)
{
    Song s;
    EXPECT_EQ (Library::keyText (s), "");
    s.keyRoot = "A";
    s.keyScale = "minor";
    EXPECT_EQ (Library::keyText (s), "Am");
    s.keyRoot = "C";
    s.keyScale = "major";
    EXPECT_EQ (Library::keyText (s), "C");

    const std::pair<double, const char*> durations[] = {
        { 5.9, "0:05" }, { 187.0, "3:07" }, { 3723.0, "1:02:03" }, { -4.0, "0:00" },
        { 0.0, "0:00" }, { 3599.99, "59:59" }, { 3600.0, "1:00:00" }, { 36000.0 * 3, "30:00:00" },
        { std::numeric_limits<double>::quiet_NaN(), "0:00" },
    };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ (Library::formatDuration (seconds), text) << seconds;
}
} // namespace
} // namespace zelvo

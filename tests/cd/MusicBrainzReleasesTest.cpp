/*
 * Tests readMusicBrainzReleases, which turns a parsed MusicBrainz reply into releases matched
 * against a disc's table of contents. Matching is either exact, by disc id, or fuzzy, by track
 * lengths. Helpers build a table of contents from track lengths in seconds, and JSON for tracks,
 * media and a one-release reply, so each test varies only the part it checks. The tests pin down
 * which medium is picked, how many tracks are kept, how closely lengths must agree, and what
 * malformed replies give.
 */
#include "cd/MusicBrainzReleases.h"
#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Lays tracks end to end at 75 sectors a second from sector 0. With dataFirst, a non-audio track 1
// sits at sector 0 and the audio starts at 20000. For { 100, 200 }, the audio tracks start at 0
// and 7500 and the lead-out is 22500.
DiscToc discOf (const std::vector<double>& seconds, bool dataFirst = false)
{
    DiscToc toc;
    int sector = 0;
    int number = 1;
    if (dataFirst)
    {
        toc.tracks.push_back ({ number++, 0, false });
        sector = 20000;
    }
    for (const auto s : seconds)
    {
        toc.tracks.push_back ({ number++, sector, true });
        sector += (int) (s * 75);
    }
    toc.firstTrack = 1;
    toc.lastTrack = number - 1;
    toc.leadOut = sector;
    return toc;
}

// A length of 0 or less leaves out the length field, as for a track of unknown length; seconds
// become whole milliseconds. Every track is credited to A and B joined by ' & '.
juce::String track (const juce::String& title, double seconds)
{
    return "{\"title\":\"" + title + "\"" + (seconds > 0 ? ",\"length\":" + juce::String ((int) (seconds * 1000)) : juce::String())
         + ",\"artist-credit\":[{\"name\":\"A\",\"joinphrase\":\" & \"},{\"name\":\"B\"}]}";
}

// Tracks are titled T1, T2 and so on. discId goes into the medium's single disc entry and is empty
// when not given.
juce::String medium (int position, const std::vector<double>& lengths, const juce::String& discId = {})
{
    juce::StringArray tracks;
    for (size_t i = 0; i < lengths.size(); ++i)
        tracks.add (track ("T" + juce::String ((int) i + 1), lengths[i]));
    return "{\"position\":" + juce::String (position) + ",\"discs\":[{\"id\":\"" + discId + "\"}],\"tracks\":["
         + tracks.joinIntoString (",") + "]}";
}

// The reply holds one release, r1, dated 1998-05-01 in GB, whose artist credit joins Band and
// Guest with ' feat. '.
juce::var reply (const juce::StringArray& media, bool front = true)
{
    const auto json = "{\"releases\":[{\"id\":\"r1\",\"title\":\"Album\",\"date\":\"1998-05-01\",\"country\":\"GB\","
                      "\"artist-credit\":[{\"name\":\"Band\",\"joinphrase\":\" feat. \"},{\"name\":\"Guest\"}],"
                      "\"cover-art-archive\":{\"front\":"
                    + juce::String (front ? "true" : "false") + "},\"media\":[" + media.joinIntoString (",") + "]}]}";
    return juce::JSON::parse (json);
}

// With exact matching, the medium that lists the disc id is read even though another medium comes
// first. Its position and the medium count give disc 2 of 2, and the label takes only the year of
// the date.
TEST (MusicBrainzReleases, ExactReadsTheMediumWithTheDisc)
{
    const auto toc = discOf ({ 100, 200, 300 });
    const auto releases = readMusicBrainzReleases (reply ({ medium (1, { 50, 60, 70 }, "other"), medium (2, { 1, 2, 3 }, "mine") }), toc, "mine", false);
    ASSERT_EQ (releases.size(), 1u);
    const auto& r = releases[0];
    EXPECT_EQ (r.id, "r1");
    EXPECT_EQ (r.artist, "Band feat. Guest");
    EXPECT_EQ (r.discPosition, 2);
    EXPECT_EQ (r.discCount, 2);
    EXPECT_TRUE (r.hasFrontCover);
    ASSERT_EQ (r.tracks.size(), 3u);
    EXPECT_EQ (r.tracks[0].title, "T1");
    EXPECT_EQ (r.tracks[0].artist, "A & B");
    EXPECT_DOUBLE_EQ (r.tracks[2].length, 3.0);
    EXPECT_EQ (r.displayLabel(), "Album - Band feat. Guest (1998, GB, disc 2 of 2)");
}

// An exact medium may have more tracks than the disc, in which case the first twelve are kept, but
// it may not have fewer.
TEST (MusicBrainzReleases, ExactKeepsTheFirstTracksOfALongerMedium)
{
    std::vector<double> twelve (12, 200.0), thirteen (13, 200.0);
    const auto releases = readMusicBrainzReleases (reply ({ medium (1, thirteen, "d") }), discOf (twelve), "d", false);
    ASSERT_EQ (releases.size(), 1u);
    EXPECT_EQ (releases[0].tracks.size(), 12u);

    std::vector<double> eleven (11, 200.0);
    EXPECT_TRUE (readMusicBrainzReleases (reply ({ medium (1, eleven, "d") }), discOf (twelve), "d", false).empty());
}

// Fuzzy matching against ten 200 s tracks. A track off by 3.5 s rejects the release, and one off
// by 2.5 s keeps it. Four known lengths out of ten are too few, and five are enough.
TEST (MusicBrainzReleases, FuzzyNeedsLengthsThatAgree)
{
    const std::vector<double> disc (10, 200.0);
    const auto toc = discOf (disc);
    auto withLengths = [] (std::vector<double> lengths) { return reply ({ medium (1, lengths) }); };

    auto off = disc;
    off[3] = 203.5;
    EXPECT_TRUE (readMusicBrainzReleases (withLengths (off), toc, "x", true).empty());

    auto within = disc;
    within[3] = 202.5;
    EXPECT_EQ (readMusicBrainzReleases (withLengths (within), toc, "x", true).size(), 1u);

    std::vector<double> fourKnown { 200, 200, 200, 200, 0, 0, 0, 0, 0, 0 };
    EXPECT_TRUE (readMusicBrainzReleases (withLengths (fourKnown), toc, "x", true).empty());
    std::vector<double> fiveKnown { 200, 200, 200, 200, 200, 0, 0, 0, 0, 0 };
    EXPECT_EQ (readMusicBrainzReleases (withLengths (fiveKnown), toc, "x", true).size(), 1u);
}

// Medium 1 is 50 s off on each track, medium 2 only 1 s off, and medium 3 has three tracks for a
// two-track disc. Medium 2 is picked, giving disc 2 of 3.
TEST (MusicBrainzReleases, WithoutTheDiscTheClosestMediumWins)
{
    const auto toc = discOf ({ 100, 200 });
    const auto releases = readMusicBrainzReleases (reply ({ medium (1, { 150, 250 }), medium (2, { 101, 199 }), medium (3, { 100, 200, 300 }) }),
                                                   toc, "x", true);
    ASSERT_EQ (releases.size(), 1u);
    EXPECT_EQ (releases[0].discPosition, 2);
    EXPECT_EQ (releases[0].discCount, 3);
}

// The disc's first track is data, so the medium's T1 lines up with it and the first audio track is
// read as T2.
TEST (MusicBrainzReleases, TracksBeforeTheAudioAreSkipped)
{
    const auto toc = discOf ({ 100, 200 }, true);
    const auto releases = readMusicBrainzReleases (reply ({ medium (1, { 5, 100, 200 }, "d") }), toc, "d", false);
    ASSERT_EQ (releases.size(), 1u);
    EXPECT_EQ (releases[0].tracks[0].title, "T2");
}

TEST (MusicBrainzReleases, OddRepliesGiveNothing)
{
    const auto toc = discOf ({ 100 });
    // Covers a reply that is not an object, one without releases, a releases value that is not an
    // array, entries that are not objects, and tracks that are not an array. Each gives an empty
    // list rather than an error.
    for (const auto* json : { "[]", "{}", "{\"releases\":7}", "{\"releases\":[1,\"x\",null]}", "{\"releases\":[{\"media\":[{\"tracks\":5}]}]}" })
        EXPECT_TRUE (readMusicBrainzReleases (juce::JSON::parse (json), toc, "d", false).empty()) << json;
}

// Without a date, country or disc position, the label is only title and artist.
TEST (MusicBrainzRelease, LabelWithoutDetails)
{
    MusicBrainzRelease r;
    r.title = "T";
    r.artist = "A";
    EXPECT_EQ (r.displayLabel(), "T - A");
}
} // namespace
} // namespace zelvo

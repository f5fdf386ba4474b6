#include "online/CoverSearch.h"
#include "online/JsonReply.h"
#include "online/StandInCoverServices.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
class CoverSearchTest : public ::testing::Test
{
protected:
    CoverSearchTest()
    {
        env.set ("ZELVO_DEEZER_URL", services.deezer.address()).set ("ZELVO_ITUNES_URL", services.iTunes.address());
    }

    test::StandInCoverServices services;
    test::ScopedEnvironment env;
};
} // namespace

TEST_F (CoverSearchTest, AsksBothServicesAndRanksWhatTheyFound)
{
    services.addDeezerHit ({ "Artist", "Song", "Best of Everything", 200, "/d1.jpg" });
    services.addITunesHit ({ "Artist", "Song", "Song - Single", 201, "/a/100x100bb.jpg" });
    services.addITunesHit ({ "Other", "Song", "Elsewhere", 201, "/b/100x100bb.jpg" });

    // The club-remix title makes the version part of the query sent to both services.
    const auto result = coverSearch::search ("Artist", "Song (Club Remix)", 200.0);
    EXPECT_TRUE (result.complete);

    const auto deezer = services.deezer.requestsTo ("/search").at (0);
    EXPECT_EQ (deezer.param ("q"), "Artist Song club remix");
    EXPECT_EQ (deezer.param ("limit"), "15");
    const auto iTunes = services.iTunes.requestsTo ("/search").at (0);
    EXPECT_EQ (iTunes.param ("term"), "Artist Song club remix");
    EXPECT_EQ (iTunes.param ("entity"), "song");
    EXPECT_EQ (iTunes.param ("limit"), "15");
    EXPECT_EQ (iTunes.param ("country"), "GB");
    // rfind at position 0 tests for a prefix: the agent must start with "ZELVO/1.0 (".
    EXPECT_EQ (iTunes.header ("user-agent").rfind ("ZELVO/1.0 (", 0), 0u);

    ASSERT_EQ (result.candidates.size(), 3u);
    EXPECT_EQ (result.candidates[0].service, "iTunes");
    // The 100x100bb part of the iTunes address is replaced by 600x600bb for the image and
    // 250x250bb for the thumbnail.
    EXPECT_EQ (result.candidates[0].imageUrl, juce::String (services.iTunes.address() + "/a/600x600bb.jpg"));
    EXPECT_EQ (result.candidates[0].thumbnailUrl, juce::String (services.iTunes.address() + "/a/250x250bb.jpg"));
    EXPECT_DOUBLE_EQ (result.candidates[0].duration, 201.0);
    EXPECT_EQ (result.candidates[1].service, "Deezer");
    EXPECT_EQ (result.candidates[1].album, "Best of Everything");
    EXPECT_EQ (result.candidates[2].artist, "Other");
}

TEST_F (CoverSearchTest, AServiceWithoutAUsableAnswerMakesTheSearchIncomplete)
{
    services.addDeezerHit ({ "Artist", "Song", "Album", 200, "/d1.jpg" });
    services.addITunesHit ({ "Artist", "Song", "Album 2", 200, "/a/100x100bb.jpg" });

    struct Case
    {
        int deezer, iTunes;
        size_t found;
    };
    // Each case pairs a Deezer status with an iTunes status. One failing service leaves the
    // other's single hit, and two failing services leave none, but the result is incomplete every
    // time.
    for (const auto& c : { Case { 429, 200, 1 }, Case { 200, 404, 1 }, Case { 403, 400, 0 } })
    {
        services.setSearchStatus (c.deezer, c.iTunes);
        const auto result = coverSearch::search ("Artist", "Song", 200.0);
        EXPECT_FALSE (result.complete) << c.deezer << " " << c.iTunes;
        EXPECT_EQ (result.candidates.size(), c.found) << c.deezer << " " << c.iTunes;
    }

    services.setSearchStatus (200, 200);
    // Each body comes with status 200 yet has no usable data: HTML, an error object, an array, and
    // truncated JSON. Only iTunes's hit survives.
    for (auto body : { "<html>Bad gateway</html>", R"({"error":{"code":4,"message":"Quota limit exceeded"}})", "[1,2,3]", "{\"data\":" })
    {
        services.setDeezerBody (body);
        const auto result = coverSearch::search ("Artist", "Song", 200.0);
        EXPECT_FALSE (result.complete) << body;
        EXPECT_EQ (result.candidates.size(), 1u) << body;
    }
}

TEST (CoverSearchReplies, HitsWithoutAWebAddressForTheImageAreLeftOut)
{
    // Of these hits, A has a web address, B's is empty, C's uses a file scheme, and D's album is
    // not an object. The last has a loopback http address but wrong-typed fields, so it is kept
    // with empty text fields.
    const auto reply = jsonReply::parse (juce::String (R"({"data":[
        {"title":"A","album":{"cover_xl":"https://cdn.example/a.jpg"}},
        {"title":"B","album":{"cover_xl":""}},
        {"title":"C","album":{"cover_xl":"file:///etc/passwd"}},
        {"title":"D","album":"not an object"},
        {"title":7,"artist":{"name":["x"]},"album":{"cover_xl":"http://127.0.0.1/d.jpg","title":{"x":1}}}]})"));
    std::vector<CoverCandidate> found;
    ASSERT_TRUE (coverSearch::readDeezer (reply, found));
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[0].title, "A");
    EXPECT_EQ (found[1].title, "");
    EXPECT_EQ (found[1].album, "");

    std::vector<CoverCandidate> none;
    // A reply with a results array is readable even when no hit in it qualifies. Only a reply that
    // is not an object makes readITunes return false.
    EXPECT_TRUE (coverSearch::readITunes (jsonReply::parse (juce::String (R"({"results":[{"artworkUrl100":"javascript:1"},{"trackName":"x"}]})")), none));
    EXPECT_TRUE (none.empty());
    EXPECT_FALSE (coverSearch::readITunes (juce::var(), none));
}
} // namespace zelvo

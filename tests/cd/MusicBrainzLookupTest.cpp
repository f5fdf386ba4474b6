/*
 * Tests MusicBrainzLookup against a local HTTP server. Environment variables point both the
 * MusicBrainz and the cover art URLs at that server. Each test installs a handler that answers by
 * request path, then runs a disc lookup or a cover fetch. It checks the result together with the
 * requests the server recorded: paths, query parameters, the user agent, and arrival times that
 * show the pauses between attempts. release() builds the JSON of one three-track release, and
 * jpegBytes() builds a real JPEG so that a fetched cover can be checked by size.
 */
#include "cd/MusicBrainzDiscId.h"
#include "cd/MusicBrainzLookup.h"
#include "support/DiscTocs.h"
#include "support/ScopedEnvironment.h"
#include "support/StandInHttpServer.h"
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace zelvo
{
namespace
{
// Builds one release object as the discid endpoint returns it. It has three tracks of 200000 ms
// each, a single medium whose disc list holds discId, and a cover-art front flag set by front.
std::string release (const std::string& id, const std::string& title, const std::string& discId, bool front = true)
{
    std::string tracks;
    for (int i = 1; i <= 3; ++i)
        tracks += std::string (i > 1 ? "," : "") + "{\"title\":\"Song " + std::to_string (i) + "\",\"length\":200000,"
                + "\"artist-credit\":[{\"name\":\"Band\",\"joinphrase\":\"\"}]}";
    return "{\"id\":\"" + id + "\",\"title\":\"" + title + "\",\"date\":\"2004-02-03\",\"country\":\"DE\","
         + "\"artist-credit\":[{\"name\":\"Band\",\"joinphrase\":\"\"}],\"cover-art-archive\":{\"front\":"
         + (front ? "true" : "false") + "},\"media\":[{\"position\":1,\"discs\":[{\"id\":\"" + discId + "\"}],\"tracks\":[" + tracks + "]}]}";
}

// Encodes a blank 16 by 16 RGB image as JPEG, so the body is an actual image; its byte count is
// compared after a cover fetch.
std::string jpegBytes()
{
    juce::Image image (juce::Image::RGB, 16, 16, true);
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

// Each test gets a fresh server and environment. discId comes from the same table of contents that
// lookUp() sends, so replies can name the disc the lookup is asking about.
struct LookupFixture : ::testing::Test
{
    test::StandInHttpServer server;
    test::ScopedEnvironment environment;
    const DiscToc toc = test::threeTrackToc();
    const std::string discId = musicBrainzDiscId (test::threeTrackToc()).toStdString();

    // Both service URLs go to the one server, so a single handler answers MusicBrainz and cover
    // art requests alike.
    void SetUp() override
    {
        environment.set ("ZELVO_MUSICBRAINZ_URL", server.address());
        environment.set ("ZELVO_COVERART_URL", server.address());
    }

    // A new lookup is made on each call, after SetUp has set the URLs, so a test may change the
    // environment before calling it.
    MusicBrainzResult lookUp() { return MusicBrainzLookup::overTheWeb ({}).lookUpDisc (toc); }
};

// A known disc needs one request: the discid path with artist credits and recordings included, CD
// stubs off, JSON format, and a user agent that begins with the program's name.
TEST_F (LookupFixture, OneReleaseByDiscId)
{
    server.setHandler ([&] (const test::HttpRequest& r)
                       { return test::HttpReply::json ("{\"releases\":[" + release ("a1b2", "Album", discId) + "]}"); });
    const auto result = lookUp();
    EXPECT_TRUE (result.reached);
    EXPECT_TRUE (result.byDiscId);
    ASSERT_EQ (result.releases.size(), 1u);
    EXPECT_EQ (result.releases[0].title, "Album");
    EXPECT_EQ (result.releases[0].tracks[2].title, "Song 3");

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, "/ws/2/discid/" + discId);
    EXPECT_EQ (requests[0].param ("inc"), "artist-credits recordings");
    EXPECT_EQ (requests[0].param ("cdstubs"), "no");
    EXPECT_EQ (requests[0].param ("fmt"), "json");
    EXPECT_EQ (requests[0].header ("user-agent").rfind ("ZELVO/1.0 ( ", 0), 0u) << requests[0].header ("user-agent");
}

// Releases keep the order they have in the reply.
TEST_F (LookupFixture, SeveralReleasesInTheirOrder)
{
    server.setHandler ([&] (const test::HttpRequest&)
                       { return test::HttpReply::json ("{\"releases\":[" + release ("1", "First", discId) + "," + release ("2", "Second", discId) + "]}"); });
    const auto result = lookUp();
    ASSERT_EQ (result.releases.size(), 2u);
    EXPECT_EQ (result.releases[0].title, "First");
    EXPECT_EQ (result.releases[1].title, "Second");
}

TEST_F (LookupFixture, UnknownDiscFallsBackToTheTableOfContents)
{
    server.setHandler ([&] (const test::HttpRequest& r)
                       {
                           // The path ending in '-' is the lookup by table of contents. Any other
                           // path, including the disc id, gets 404, which forces the fallback; its
                           // result counts as reached but not by disc id.
                           if (r.path == "/ws/2/discid/-")
                               return test::HttpReply::json ("{\"releases\":[" + release ("f", "Fuzzy", "other") + "]}");
                           return test::HttpReply::withStatus (404);
                       });
    const auto result = lookUp();
    EXPECT_TRUE (result.reached);
    EXPECT_FALSE (result.byDiscId);
    ASSERT_EQ (result.releases.size(), 1u);
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 2u);
    // The toc parameter is derived from the same three-track table of contents that the disc id
    // came from.
    EXPECT_EQ (requests[1].param ("toc"), "1+3+45150+150+15150+30150");
    EXPECT_GE (requests[1].arrivedMs - requests[0].arrivedMs, 1000.0); // MusicBrainz's one request a second
}

// A 404 on both requests is an answer, not a failure: reached is true with no releases, and
// exactly two requests are made.
TEST_F (LookupFixture, NotFoundAnywhereIsReachedButEmpty)
{
    server.setHandler ([] (const test::HttpRequest&) { return test::HttpReply::withStatus (404); });
    const auto result = lookUp();
    EXPECT_TRUE (result.reached);
    EXPECT_TRUE (result.releases.empty());
    EXPECT_EQ (server.requestCount(), 2u);
}

TEST_F (LookupFixture, BusyServiceIsTriedThreeTimesThenUnreached)
{
    server.setHandler ([] (const test::HttpRequest&) { return test::HttpReply::withStatus (503); });
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto result = lookUp();
    EXPECT_FALSE (result.reached);
    EXPECT_TRUE (result.releases.empty());
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_GE (requests[1].arrivedMs - requests[0].arrivedMs, 1100.0);
    EXPECT_GE (requests[2].arrivedMs - requests[1].arrivedMs, 2200.0);
    // The pause follows the third attempt too.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 1100.0 + 2200.0 + 3300.0);
}

TEST_F (LookupFixture, NoServerIsUnreached)
{
    // An address that refuses connections makes the lookup unreached rather than reached and
    // empty.
    environment.set ("ZELVO_MUSICBRAINZ_URL", test::StandInHttpServer::refusingAddress());
    EXPECT_FALSE (lookUp().reached);
}

// The cover path is /release/<id>/front-500. The fetch follows a redirect with the default status,
// then a 302, before the JPEG arrives, and the returned block has the image's byte count.
TEST_F (LookupFixture, FrontCoverThroughARedirectChain)
{
    const auto image = jpegBytes();
    server.setHandler ([&] (const test::HttpRequest& r)
                       {
                           if (r.path == "/release/0f3a-77/front-500")
                               return test::HttpReply::redirect (server.address() + "/hop1");
                           if (r.path == "/hop1")
                               return test::HttpReply::redirect (server.address() + "/hop2", 302);
                           if (r.path == "/hop2")
                               return test::HttpReply::bytes (image, "image/jpeg");
                           return test::HttpReply::withStatus (404);
                       });
    const auto cover = MusicBrainzLookup::overTheWeb ({}).fetchFrontCover ("0f3a-77");
    ASSERT_TRUE (cover.has_value());
    EXPECT_EQ (cover->getSize(), image.size());
}

// A 404 ends the fetch after one request. An id holding path characters is turned down before any
// request is sent, so the count stays at 1.
TEST_F (LookupFixture, NoCoverOn404OrForAnOddId)
{
    server.setHandler ([] (const test::HttpRequest&) { return test::HttpReply::withStatus (404); });
    const auto lookup = MusicBrainzLookup::overTheWeb ({});
    EXPECT_FALSE (lookup.fetchFrontCover ("abc").has_value());
    EXPECT_EQ (server.requestCount(), 1u); // 404 is final
    EXPECT_FALSE (lookup.fetchFrontCover ("../../etc").has_value());
    EXPECT_EQ (server.requestCount(), 1u);
}

// A body that is not an image gives no cover, even under an image/jpeg content type.
TEST_F (LookupFixture, ABodyThatIsNoImageIsNoCover)
{
    server.setHandler ([] (const test::HttpRequest&) { return test::HttpReply::bytes ("<html>", "image/jpeg"); });
    EXPECT_FALSE (MusicBrainzLookup::overTheWeb ({}).fetchFrontCover ("abc").has_value());
    EXPECT_EQ (server.requestCount(), 2u); // once more at once, then given up
}
} // namespace
} // namespace zelvo

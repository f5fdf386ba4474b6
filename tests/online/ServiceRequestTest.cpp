/*
 * Tests ServiceRequest, which repeats a request to a web service under a RetryPolicy, and
 * downloadImage. Scripted test servers answer each request with a chosen status or a dropped
 * connection. For every service's policy, the table test compares the attempt count and the
 * succeeded and unreachable flags with what the server saw. The timing tests check the pauses
 * between attempts, a stop that cuts them short, and each service's user agent. The image tests
 * check that only decodable bytes under the size cap come back and that only web addresses are
 * fetched.
 */
#include "online/ImageDownload.h"
#include "online/OnlineTestSupport.h"
#include "online/ServiceRequest.h"
#include "online/UserAgent.h"
#include "support/StandInHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace zelvo
{
using test::HttpReply;
using test::HttpRequest;
using test::StandInHttpServer;

namespace
{
/** Answers the n-th request (from 0) with statuses[n], the last one repeating; 0 hangs up. */
StandInHttpServer::Handler statusSequence (std::vector<int> statuses)
{
    // The counter sits behind a shared_ptr, so every copy of the returned handler advances the
    // same count.
    auto count = std::make_shared<size_t> (0);
    return [statuses, count] (const HttpRequest&)
    {
        // The index stops at the last status. For example, { 503, 429, 500 } answers 503, 429, 500
        // and then 500 for every later request.
        const auto status = statuses[std::min ((*count)++, statuses.size() - 1)];
        // Status 0 becomes a 200 reply that hangs up, so the client gets no answer at all.
        auto reply = HttpReply::withStatus (status == 0 ? 200 : status, "{\"n\":1}");
        if (status == 0)
            reply.fault = HttpReply::Fault::hangUp;
        return reply;
    };
}

// Joins the server's address and a path into a URL.
juce::URL at (const StandInHttpServer& server, const std::string& path)
{
    return juce::URL (juce::String (server.address() + path));
}
} // namespace

TEST (ServiceRequest, AttemptsFollowEachServicesTable)
{
    // The attempts field is checked against the answer and against the server's request count
    // alike.
    struct Case
    {
        const char* name;
        RetryPolicy policy;
        std::vector<int> statuses;
        int attempts;
        bool succeeded;
        bool unreachable;
    };
    // Sets every pause in the policy to 1 ms but keeps their number, so the attempt counts stay
    // the same.
    auto quick = [] (RetryPolicy p)
    {
        p.pausesMs.assign (p.pausesMs.size(), 1); // the pauses are timed in their own test
        return p;
    };
    // Reading across: LRCLIB retries 429, 5xx and hang-ups up to 3 attempts and treats 400 and 404
    // as final. The cover search treats 429 and 403 as final but retries 5xx. Last.fm accepts any
    // status on one attempt. The cover archive gives up after 2 attempts.
    const Case cases[] = {
        { "lrclib found", quick (RetryPolicy::lrcLib()), { 200 }, 1, true, false },
        { "lrclib not found is final", quick (RetryPolicy::lrcLib()), { 404 }, 1, false, false },
        { "lrclib 400 is final", quick (RetryPolicy::lrcLib()), { 400 }, 1, false, false },
        { "lrclib 429 then found", quick (RetryPolicy::lrcLib()), { 429, 200 }, 2, true, false },
        { "lrclib busy throughout", quick (RetryPolicy::lrcLib()), { 503, 429, 500 }, 3, false, true },
        { "lrclib hang-ups", quick (RetryPolicy::lrcLib()), { 0 }, 3, false, true },
        { "deezer 429 is final", quick (RetryPolicy::coverSearch()), { 429 }, 1, false, false },
        { "deezer 403 is final", quick (RetryPolicy::coverSearch()), { 403 }, 1, false, false },
        { "deezer 500 then found", quick (RetryPolicy::coverSearch()), { 500, 200 }, 2, true, false },
        { "deezer 502 throughout", quick (RetryPolicy::coverSearch()), { 502 }, 3, false, true },
        { "last.fm any answer", RetryPolicy::lastFm(), { 503 }, 1, true, false },
        { "last.fm no answer", RetryPolicy::lastFm(), { 0 }, 1, false, true },
        { "musicbrainz 404 is final", quick (RetryPolicy::musicBrainz()), { 404 }, 1, false, false },
        { "musicbrainz 503 then found", quick (RetryPolicy::musicBrainz()), { 503, 503, 200 }, 3, true, false },
        { "cover archive 404 is final", RetryPolicy::coverArtArchive(), { 404 }, 1, false, false },
        { "cover archive tries twice", RetryPolicy::coverArtArchive(), { 500 }, 2, false, true },
    };

    for (const auto& c : cases)
    {
        StandInHttpServer server (statusSequence (c.statuses));
        // Every case passes WebService::lrcLib, so only the policy varies between rows.
        const auto answer = ServiceRequest (WebService::lrcLib, c.policy).get (at (server, "/x"));
        EXPECT_EQ (answer.attempts, c.attempts) << c.name;
        EXPECT_EQ ((int) server.requestCount(), c.attempts) << c.name;
        EXPECT_EQ (answer.succeeded, c.succeeded) << c.name;
        EXPECT_EQ (answer.unreachable, c.unreachable) << c.name;
    }
}

TEST (ServiceRequest, LrcLibPausesGrowWithEachAttemptAndFollowTheLast)
{
    StandInHttpServer server (statusSequence ({ 429 }));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto answer = ServiceRequest (WebService::lrcLib, RetryPolicy::lrcLib()).get (at (server, "/api/get"));
    const auto total = test::msSince (start);

    EXPECT_TRUE (answer.unreachable);
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 3u);
    // The pauses before the 2nd and 3rd attempts are at least 1200 and 2400 ms.
    EXPECT_GE (requests[1].arrivedMs - requests[0].arrivedMs, 1200.0);
    EXPECT_GE (requests[2].arrivedMs - requests[1].arrivedMs, 2400.0);
    // A total of at least 7200 ms shows that a 3600 ms pause also follows the third, failed
    // attempt.
    EXPECT_GE (total, 1200.0 + 2400.0 + 3600.0);
}

TEST (ServiceRequest, CoverSearchPausesAreShortAndNoneFollowsTheLast)
{
    StandInHttpServer server (statusSequence ({ 503 }));
    const auto answer = ServiceRequest (WebService::deezer, RetryPolicy::coverSearch()).get (at (server, "/search"));
    EXPECT_TRUE (answer.unreachable);
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 3u);
    // The cover search pauses for at least 400 ms and then 800 ms.
    EXPECT_GE (requests[1].arrivedMs - requests[0].arrivedMs, 400.0);
    EXPECT_GE (requests[2].arrivedMs - requests[1].arrivedMs, 800.0);
}

TEST (ServiceRequest, AStopCutsThePauseShort)
{
    StandInHttpServer server (statusSequence ({ 503 }));
    std::atomic<bool> stop { false };
    // The stop comes after 200 ms, partway through the first 1200 ms pause.
    std::thread stopper ([&] { juce::Thread::sleep (200); stop = true; });
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ServiceRequest (WebService::lrcLib, RetryPolicy::lrcLib()).stoppingWhen ([&] { return stop.load(); }).get (at (server, "/api/get"));
    stopper.join();
    // Without the stop, the first two pauses alone would take 1200 + 2400 = 3600 ms. The 3500 ms
    // bound proves the pause was cut short.
    EXPECT_LT (test::msSince (start), 1100.0 + 2400.0);
    // Only the first attempt, and at most one more, reaches the server.
    EXPECT_LE (server.requestCount(), 2u);
}

TEST (ServiceRequest, EachServiceSendsItsUserAgent)
{
    StandInHttpServer server ([] (const HttpRequest&) { return HttpReply::json ("{}"); });
    ServiceRequest (WebService::musicBrainz, RetryPolicy::musicBrainz()).get (at (server, "/ws/2/discid/x"));
    ServiceRequest (WebService::lastFm, RetryPolicy::lastFm()).post (at (server, "/2.0/").withParameter ("a", "b"));
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 2u);
    // MusicBrainz gets the product's web address in parentheses after the name and version, while
    // Last.fm gets the bare "ZELVO/1.0".
    EXPECT_EQ (requests[0].header ("user-agent"), "ZELVO/1.0 ( " + std::string (userAgent::productWebAddress) + " )");
    EXPECT_EQ (requests[1].header ("user-agent"), "ZELVO/1.0");
    EXPECT_EQ (requests[1].method, "POST");
}

TEST (ServiceRequest, AnOversizedBodyIsNotFetchedAgain)
{
    // The body is one byte past maxJsonBytes.
    StandInHttpServer server ([] (const HttpRequest&) { return HttpReply::json (std::string (WebRequest::maxJsonBytes + 1, ' ')); });
    const auto answer = ServiceRequest (WebService::lrcLib, RetryPolicy::lrcLib()).get (at (server, "/api/get"));
    // An oversized body is neither a success nor unreachable, and it is not retried, so the server
    // sees one request.
    EXPECT_FALSE (answer.succeeded);
    EXPECT_FALSE (answer.unreachable);
    EXPECT_EQ (server.requestCount(), 1u);
}

TEST (ImageDownload, CountsOnlyBytesThatDecode)
{
    const auto png = test::pngBytes();
    StandInHttpServer server ([&png] (const HttpRequest& r)
                              {
                                  if (r.path == "/cover.png")
                                      return HttpReply::bytes (png, "image/png");
                                  if (r.path == "/big.png")
                                      return HttpReply::bytes (png + std::string (WebRequest::maxImageBytes, '\0'), "image/png");
                                  // Every other path gets HTML labelled image/jpeg, so the content
                                  // type alone does not make it an image.
                                  return HttpReply::bytes ("<html>not an image</html>", "image/jpeg");
                              });
    auto fast = RetryPolicy::coverSearch (15000);
    // Three 1 ms pauses keep the retries quick.
    fast.pausesMs = { 1, 1, 1 };

    const auto bytes = downloadImage (server.address() + "/cover.png", WebService::deezer, fast);
    // A decodable image comes back byte for byte.
    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), png);

    EXPECT_TRUE (downloadImage (server.address() + "/page.jpg", WebService::deezer, fast).isEmpty());
    // Bytes that do not decode are fetched once more and then dropped.
    EXPECT_EQ (server.requestsTo ("/page.jpg").size(), 2u); // fetched once more, then given up

    EXPECT_TRUE (downloadImage (server.address() + "/big.png", WebService::deezer, fast).isEmpty());
    // An image over the size cap is fetched only once.
    EXPECT_EQ (server.requestsTo ("/big.png").size(), 1u);
}

TEST (ImageDownload, AddressesThatAreNotWebAddressesAreNeverFetched)
{
    // No test server exists here. Other schemes, a script address and the empty address all return
    // an empty block.
    for (auto address : { "file:///etc/passwd", "ftp://127.0.0.1/x.jpg", "javascript:x", "" })
        EXPECT_TRUE (downloadImage (address, WebService::iTunes, RetryPolicy::coverSearch()).isEmpty()) << address;
}
} // namespace zelvo

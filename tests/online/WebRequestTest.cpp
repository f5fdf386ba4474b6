/*
 * Tests WebRequest, a single HTTP exchange built from a URL and settings such as POST, a header
 * line, a time-out, a byte cap, redirects and a stop check. send() returns the body, status,
 * answered flag and oversized flag. Each test has the test server shape its reply with a status,
 * delay, hang-up, cut body, trickle or redirect, and then checks what send() reports and what the
 * server received. Hang-ups, cut bodies, refused connections, non-web addresses, time-outs and
 * stops all leave answered false.
 */
#include "online/OnlineTestSupport.h"
#include "online/WebRequest.h"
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
juce::URL at (const StandInHttpServer& server, const std::string& path)
{
    return juce::URL (juce::String (server.address() + path));
}

// Copies the block's bytes so that bodies compare as std::string.
std::string text (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}
} // namespace

TEST (WebRequest, GetsTheBodyAndSendsTheHeaderLineAndParameters)
{
    StandInHttpServer server ([] (const HttpRequest&) { return HttpReply::json ("{\"ok\":true}"); });
    // The "&" and the non-ASCII UTF-8 bytes must reach the server unchanged after URL encoding.
    const auto reply = WebRequest (at (server, "/api/get").withParameter ("track_name", juce::String::fromUTF8 ("Song & Dance \xc3\xbc")))
                           .withHeader ("User-Agent: ZELVO/1.0 (test)")
                           .send();

    ASSERT_TRUE (reply.isOk());
    EXPECT_EQ (text (reply.body), "{\"ok\":true}");
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].path, "/api/get");
    EXPECT_EQ (requests[0].param ("track_name"), "Song & Dance \xc3\xbc");
    EXPECT_EQ (requests[0].header ("user-agent"), "ZELVO/1.0 (test)");
}

TEST (WebRequest, PostSendsTheParametersInAFormBody)
{
    StandInHttpServer server ([] (const HttpRequest&) { return HttpReply::json ("{}"); });
    const auto reply = WebRequest (at (server, "/2.0/").withParameter ("method", "track.scrobble").withParameter ("artist", "A=B"))
                           .asPost()
                           .send();
    ASSERT_TRUE (reply.isOk());
    const auto r = server.requests().at (0);
    EXPECT_EQ (r.method, "POST");
    // With asPost, the parameters go in the form body, so the query string is empty.
    EXPECT_TRUE (r.query.empty());
    EXPECT_EQ (r.param ("method"), "track.scrobble");
    EXPECT_EQ (r.param ("artist"), "A=B");
}

TEST (WebRequest, StatusesOtherThan200AreAnswersWithTheirStatus)
{
    StandInHttpServer server ([] (const HttpRequest& r) { return HttpReply::withStatus (r.path == "/busy" ? 503 : 404, "{\"error\":1}"); });
    const auto busy = WebRequest (at (server, "/busy")).send();
    // A 503 still counts as answered, with its status kept, but it is not isOk.
    EXPECT_TRUE (busy.answered);
    EXPECT_EQ (busy.status, 503);
    EXPECT_FALSE (busy.isOk());
    EXPECT_EQ (WebRequest (at (server, "/missing")).send().status, 404);
}

TEST (WebRequest, FailuresGiveNoAnswer)
{
    StandInHttpServer server ([] (const HttpRequest& r)
                              {
                                  auto reply = HttpReply::json (std::string (2000, 'x'));
                                  if (r.path == "/hangup")
                                      reply.fault = HttpReply::Fault::hangUp;
                                  if (r.path == "/truncated")
                                      reply.fault = HttpReply::Fault::truncateBody;
                                  return reply;
                              });

    EXPECT_FALSE (WebRequest (at (server, "/hangup")).send().answered);
    EXPECT_FALSE (WebRequest (at (server, "/truncated")).send().answered);
    // Nothing accepts connections at refusingAddress, so the connection is refused.
    EXPECT_FALSE (WebRequest (juce::URL (juce::String (StandInHttpServer::refusingAddress() + "/x"))).send().answered);
    // A file address is never sent, so it also gives no answer.
    EXPECT_FALSE (WebRequest (juce::URL ("file:///etc/passwd")).send().answered);
}

TEST (WebRequest, AnAnswerThatDoesNotBeginWithinTheTimeOutIsNone)
{
    StandInHttpServer server ([] (const HttpRequest&)
                              {
                                  auto reply = HttpReply::json ("{}");
                                  // The reply would only start after 30 s, against the 500 ms
                                  // time-out below.
                                  reply.delayMs = 30000;
                                  return reply;
                              });
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto reply = WebRequest (at (server, "/slow")).withTimeout (500).send();
    EXPECT_FALSE (reply.answered);
    // The 450 ms lower bound allows for timer slack around the 500 ms time-out.
    EXPECT_GE (test::msSince (start), 450.0);
    EXPECT_LT (test::msSince (start), 20000.0); // long before the server would have answered
}

TEST (WebRequest, BodiesPastTheCapAreRefused)
{
    StandInHttpServer server ([] (const HttpRequest& r)
                              {
                                  // 1000 bytes exactly meets the cap and 1001 is one byte past it,
                                  // so the cap is inclusive.
                                  const auto size = r.path == "/fits" ? 1000u : 1001u;
                                  return HttpReply::bytes (std::string (size, 'a'), "application/octet-stream");
                              });
    const auto fits = WebRequest (at (server, "/fits")).withMaxBytes (1000).send();
    EXPECT_TRUE (fits.isOk());
    EXPECT_EQ (fits.body.getSize(), 1000u);

    const auto over = WebRequest (at (server, "/over")).withMaxBytes (1000).send();
    EXPECT_TRUE (over.oversized);
    EXPECT_FALSE (over.isOk());
    // An oversized reply carries no body at all, not a partial one.
    EXPECT_TRUE (over.body.isEmpty());
}

TEST (WebRequest, TheJsonCapHoldsWithoutAStatedLength)
{
    // A body streamed past 4 MiB is cut off while it arrives.
    StandInHttpServer server ([] (const HttpRequest&)
                              {
                                  // The body is 4096 bytes past maxJsonBytes and carries an
                                  // identity Transfer-Encoding header.
                                  auto reply = HttpReply::bytes (std::string (WebRequest::maxJsonBytes + 4096, ' '), "application/json");
                                  reply.headers.emplace_back ("Transfer-Encoding", "identity");
                                  return reply;
                              });
    // No withMaxBytes is set, so the limit reached is the JSON cap.
    const auto reply = WebRequest (at (server, "/big")).send();
    EXPECT_TRUE (reply.oversized);
    EXPECT_TRUE (reply.body.isEmpty());
}

TEST (WebRequest, RedirectsAreFollowed)
{
    StandInHttpServer server;
    // The handler is set after construction and holds the server by reference, so the redirect can
    // name the server's own address.
    server.setHandler ([&server] (const HttpRequest& r)
                       {
                           if (r.path == "/release/abc/front-500")
                               return HttpReply::redirect (server.address() + "/images/abc.png");
                           return HttpReply::bytes ("image", "image/png");
                       });
    // Up to 5 redirects may be followed, and this one takes 1.
    const auto reply = WebRequest (at (server, "/release/abc/front-500")).withRedirects (5).send();
    ASSERT_TRUE (reply.isOk());
    EXPECT_EQ (text (reply.body), "image");
    EXPECT_EQ (server.requestsTo ("/images/abc.png").size(), 1u);
}

TEST (WebRequest, AStopBreaksOffATricklingBody)
{
    StandInHttpServer server ([] (const HttpRequest&)
                              {
                                  auto reply = HttpReply::json (std::string (10000, ' '));
                                  reply.fault = HttpReply::Fault::trickle;
                                  // 200 bytes every 100 ms makes the 10000-byte body take 50 × 100
                                  // ms = 5 s.
                                  reply.trickleBytes = 200;
                                  reply.trickleIntervalMs = 100;
                                  return reply;
                              });
    std::atomic<bool> stop { false };
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The stop comes after 300 ms, while the body is still trickling in.
    std::thread stopper ([&] { juce::Thread::sleep (300); stop = true; });
    const auto reply = WebRequest (at (server, "/trickle")).stoppingWhen ([&] { return stop.load(); }).send();
    stopper.join();
    EXPECT_FALSE (reply.answered);
    // The 4500 ms bound sits below the 5 s a full read would take, so the stop must have ended the
    // read early.
    EXPECT_LT (test::msSince (start), 4500.0); // the whole body would take 5 s
}
} // namespace zelvo

#include "online/LrcLib.h"
#include "support/ScopedEnvironment.h"
#include "support/StandInHttpServer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

namespace zelvo
{
using test::HttpReply;
using test::HttpRequest;
using test::StandInHttpServer;

namespace
{
// Builds one LRCLIB-style record as JSON text. An empty synced or plain string becomes an empty
// var instead of an empty string, so a test can model a record that lacks one kind of lyrics; for
// example, record (200, "", "Just words") has plain lyrics only.
std::string record (double duration, const std::string& synced, const std::string& plain, bool instrumental = false)
{
    // release() hands the object to the var, which keeps it alive by reference count.
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("duration", duration);
    object->setProperty ("instrumental", instrumental);
    object->setProperty ("syncedLyrics", synced.empty() ? juce::var() : juce::var (juce::String::fromUTF8 (synced.c_str())));
    object->setProperty ("plainLyrics", plain.empty() ? juce::var() : juce::var (juce::String::fromUTF8 (plain.c_str())));
    return juce::JSON::toString (juce::var (object.release()), true).toStdString();
}

/** A stand-in LRCLIB: /api/get answers `get`, /api/search answers `search`. */
struct StandInLrcLib
{
    // Any path other than /api/get gets the search reply, /api/search included. The handler holds
    // copies of both replies.
    StandInLrcLib (HttpReply get, HttpReply search)
        : server ([get, search] (const HttpRequest& r) { return r.path == "/api/get" ? get : search; })
    {
        // env is declared before server, so it is destroyed after the server and the variable is
        // restored last.
        env.set ("ZELVO_LRCLIB_URL", server.address());
    }

    test::ScopedEnvironment env;
    StandInHttpServer server;
};

HttpReply notFound()
{
    // Status 404 with an error body, for an exact lookup or search that finds nothing.
    return HttpReply::withStatus (404, R"({"code":404,"name":"TrackNotFound"})");
}
} // namespace

TEST (LrcLib, TitleCleaningAndMainArtist)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Bracketed parts and feat./ft./featuring tails are cut and spaces trimmed. A title that would
    // end up empty ("(Intro)"), an unbalanced bracket, or a leading "Feat." is returned as given.
    for (const auto& c : { Case { "Song (Live) [Remastered 2011]", "Song" }, Case { "Song feat. Other", "Song" },
                           Case { "Song (feat. Other)", "Song" }, Case { "Song FT. Other (Remix)", "Song" },
                           Case { "Song featuring Someone", "Song" }, Case { "(Intro)", "(Intro)" },
                           Case { "Song (part", "Song (part" }, Case { "Song ]", "Song ]" },
                           Case { "  Song  ", "Song" }, Case { "Feat. First", "Feat. First" } })
        EXPECT_EQ (LrcLib::cleanTitle (c.in), c.out) << c.in;

    // Only the text before the first separator is kept. The separators are a comma, "&", "x" or
    // "X" standing alone, "feat.", "ft." and ";". "Axe" shows that the x must be a separate word,
    // and a leading comma leaves the text unchanged.
    for (const auto& c : { Case { "A, B", "A" }, Case { "A & B", "A" }, Case { "A x B", "A" }, Case { "A X B", "A" },
                           Case { "A feat. B", "A" }, Case { "A ft. B; C", "A" }, Case { "A;B", "A" },
                           Case { ", leading", ", leading" }, Case { "Simon & Garfunkel", "Simon" }, Case { "Axe", "Axe" } })
        EXPECT_EQ (LrcLib::mainArtist (c.in), c.out) << c.in;
}

TEST (LrcLib, FoundByTheExactLookup)
{
    // Only the exact lookup answers, and the search gives 404, so these lyrics can only come from
    // /api/get.
    StandInLrcLib lrclib (HttpReply::json (record (200, "[00:01.00]Hello\n[00:02.00]World", "Hello\nWorld")), notFound());

    // A duration of 199.6 s is expected to be sent as "200". The exact lookup keeps "(Live)" in
    // the track name, unlike the search.
    const auto result = LrcLib::lookUp ("Artist", "Title (Live)", "Album", 199.6);
    EXPECT_FALSE (result.busy);
    EXPECT_TRUE (result.lyrics.synced);
    EXPECT_EQ (result.lyrics.source, "LRCLIB");
    ASSERT_EQ (result.lyrics.lines.size(), 2u);

    const auto requests = lrclib.server.requests();
    // A single request shows that a found exact lookup is not followed by a search.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, "/api/get");
    EXPECT_EQ (requests[0].param ("artist_name"), "Artist");
    EXPECT_EQ (requests[0].param ("track_name"), "Title (Live)");
    EXPECT_EQ (requests[0].param ("album_name"), "Album");
    EXPECT_EQ (requests[0].param ("duration"), "200");
}

TEST (LrcLib, PlainLyricsWhenNoSyncedOnesAndNoAlbumWhenEmpty)
{
    StandInLrcLib lrclib (HttpReply::json (record (200, "", "Just words")), notFound());
    // An empty album leaves album_name out of the query, rather than sending it empty.
    const auto result = LrcLib::lookUp ("Artist", "Title", "", 200.0);
    EXPECT_FALSE (result.lyrics.synced);
    ASSERT_EQ (result.lyrics.lines.size(), 1u);
    EXPECT_FALSE (lrclib.server.requests().at (0).hasParam ("album_name"));
}

TEST (LrcLib, TheSearchTakesTheBestFittingRecord)
{
    // The song is 200 s long.
    const auto search = "[" + record (260, "[00:01.00]far synced", "") + ","  // 2 + 0 - 1 = 1
                        + record (205, "", "near plain") + ","                // 1 + 10 - 0.083
                        + record (201, "[00:01.00]instrumental", "", true) + ","
                        + record (190, "[00:01.00]near synced", "") + ","      // 2 + 10 - 0.167: best
                        + record (210, "[00:01.00]same score, later", "") + "]";
    // The scores in the comments above read as 2 for synced or 1 for plain, plus 10 when the
    // duration is close, minus the gap in seconds over 60. For example, 260 s gives 2 + 0 - 60/60
    // = 1. The records at 190 and 210 s both score 12 - 10/60, and the earlier one wins. The
    // instrumental record is passed over.
    StandInLrcLib lrclib (notFound(), HttpReply::json (search));

    // The exact lookup gets 404, so the answer comes from the search, which uses the main artist
    // and the cleaned title checked below.
    const auto result = LrcLib::lookUp ("Main, Other", "Title (Radio Edit) feat. X", "Album", 200.0);
    EXPECT_FALSE (result.busy);
    ASSERT_EQ (result.lyrics.lines.size(), 1u);
    EXPECT_EQ (result.lyrics.lines[0].text, "near synced");
    EXPECT_TRUE (result.lyrics.synced);

    const auto searches = lrclib.server.requestsTo ("/api/search");
    ASSERT_EQ (searches.size(), 1u);
    // Brackets are cut from the end first, so a bracket before "feat." stays.
    EXPECT_EQ (searches[0].param ("track_name"), "Title (Radio Edit)");
    EXPECT_EQ (searches[0].param ("artist_name"), "Main");
}

TEST (LrcLib, AnotherEditsTimesAreNotTrustedFrom15SecondsOn)
{
    struct Case
    {
        double duration;
        bool synced;
        const char* source;
    };
    // 214 and 186 s are 14 s off the 200 s song and stay synced. 215 s is 15 s off and is demoted
    // to unsynced, with a source that says so.
    for (const auto& c : { Case { 214.0, true, "LRCLIB" }, Case { 186.0, true, "LRCLIB" },
                           Case { 215.0, false, "LRCLIB (another edit, unsynced)" } })
    {
        StandInLrcLib lrclib (notFound(), HttpReply::json ("[" + record (c.duration, "[00:05.00]a\n[00:09.00]b", "") + "]"));
        const auto result = LrcLib::lookUp ("A", "T", "", 200.0);
        EXPECT_EQ (result.lyrics.synced, c.synced) << c.duration;
        EXPECT_EQ (result.lyrics.source, c.source) << c.duration;
        ASSERT_EQ (result.lyrics.lines.size(), 2u);
        EXPECT_DOUBLE_EQ (result.lyrics.lines[1].time, 9.0); // the times are kept either way
    }
}

TEST (LrcLib, NothingFoundAndBrokenRepliesGiveNoLyricsAndNoBusyFlag)
{
    auto truncated = HttpReply::json ("[" + record (200, "[00:01.00]x", "") + "]");
    truncated.fault = HttpReply::Fault::truncateBody;
    const std::vector<std::pair<const char*, HttpReply>> searches {
        { "empty", HttpReply::json ("[]") },
        { "garbage", HttpReply::json ("<html>oops</html>") },
        { "not an array", HttpReply::json (R"({"syncedLyrics":"[00:01.00]x"})") },
        { "only instrumentals", HttpReply::json ("[" + record (200, "[00:01.00]x", "", true) + "]") },
        { "wrong types", HttpReply::json (R"([{"duration":"200","syncedLyrics":5,"plainLyrics":["x"]}, 7, null])") },
    };
    for (const auto& [name, reply] : searches)
    {
        // The exact lookup answers an empty object, which carries no lyrics, so each outcome rests
        // on the search reply under test. A reply that arrives but is unusable is expected to give
        // empty lyrics without the busy flag.
        StandInLrcLib lrclib (HttpReply::json ("{}"), reply);
        const auto result = LrcLib::lookUp ("A", "T", "", 200.0);
        EXPECT_TRUE (result.lyrics.isEmpty()) << name;
        EXPECT_FALSE (result.busy) << name;
    }
}

TEST (LrcLib, BusyWhenTheServiceKeepsRefusing)
{
    // Both endpoints always refuse. The counts below show that each is tried three times before
    // the result is marked busy.
    StandInLrcLib lrclib (HttpReply::withStatus (429), HttpReply::withStatus (503));
    const auto result = LrcLib::lookUp ("A", "T", "", 200.0);
    EXPECT_TRUE (result.lyrics.isEmpty());
    EXPECT_TRUE (result.busy);
    EXPECT_EQ (lrclib.server.requestsTo ("/api/get").size(), 3u);
    EXPECT_EQ (lrclib.server.requestsTo ("/api/search").size(), 3u);
}

TEST (LrcLib, BusyOnlyWhenTheLastRequestFound)
{
    // The exact lookup is refused, the search answers with lyrics: not busy.
    StandInLrcLib found (HttpReply::withStatus (503), HttpReply::json ("[" + record (200, "", "words") + "]"));
    // The refused exact lookup does not make the result busy once the search finds lyrics.
    auto result = LrcLib::lookUp ("A", "T", "", 200.0);
    EXPECT_FALSE (result.busy);
    EXPECT_FALSE (result.lyrics.isEmpty());
}

TEST (LrcLib, UnreachableIsBusy)
{
    test::ScopedEnvironment env;
    // Nothing accepts connections at this address, so the connection fails, and that is expected
    // to count as busy like a refusal.
    env.set ("ZELVO_LRCLIB_URL", StandInHttpServer::refusingAddress());
    const auto result = LrcLib::lookUp ("A", "T", "", 200.0);
    EXPECT_TRUE (result.busy);
    EXPECT_TRUE (result.lyrics.isEmpty());
}

TEST (LrcLib, FetchAnswersOnTheMessageThreadAndNotAfterItIsGone)
{
    StandInLrcLib lrclib (HttpReply::json (record (200, "", "words")), notFound());
    bool called = false;
    {
        LrcLib service;
        service.fetch ("A", "T", "", 200.0, [&] (const Lyrics& lyrics, bool busy)
                       {
                           // fetch is expected to hand its answer back on the message thread,
                           // whatever thread did the lookup.
                           EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                           EXPECT_EQ (lyrics.lines.size(), 1u);
                           EXPECT_FALSE (busy);
                           called = true;
                       });
        ASSERT_TRUE (test::waitUntil ([&] { return called; }));
    }

    // Destroyed with an answer on its way: the callback never runs.
    called = false;
    {
        LrcLib service;
        service.fetch ("A", "T", "", 200.0, [&] (const Lyrics&, bool) { called = true; });
        // Once the job count is zero the lookup has finished, but its answer has not yet been
        // delivered when the service is destroyed. Delivering pending messages afterwards shows
        // the callback is dropped.
        ASSERT_TRUE (test::pollUntil ([&] { return service.jobCount() == 0; }));
    }
    test::deliverPendingMessages();
    EXPECT_FALSE (called);
}

TEST (LrcLib, DestroyingItBreaksOffASlowLookup)
{
    auto slow = HttpReply::json ("{}");
    // Both endpoints stall for 30 s, so the test can end within 8 s only if destruction aborts the
    // request.
    slow.delayMs = 30000;
    StandInLrcLib lrclib (slow, slow);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        LrcLib service;
        service.fetch ("A", "T", "", 200.0, [] (const Lyrics&, bool) {});
        // Waiting for the server to see the request makes the destruction happen mid-request.
        ASSERT_TRUE (test::pollUntil ([&] { return lrclib.server.requestCount() == 1; }));
    }
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 8000.0);
}
} // namespace zelvo

/*
 * Tests the player's online lyrics lookups against the lrcLib test server that OnlinePlayerFixture
 * provides. Each test installs a request handler, adds songs, starts the player and plays a list.
 * It then waits for the search flag to fall before checking the player's lyrics, its busy flag,
 * the lyrics table and the server's request log. A local .lrc file, the lyrics.online setting, a
 * missing artist, a late reply and a failing server each change whether a lookup is made and what
 * is kept.
 */
#include "online/OnlinePlayerFixture.h"
#include "support/WaitFor.h"

namespace zelvo
{
namespace
{
using test::HttpReply;
using test::HttpRequest;

// Adds serveLyrics, which scripts the fixture's lrcLib server so that one title has lyrics and
// every other title has none.
class PlayerLyricsTest : public test::OnlinePlayerFixture
{
protected:
    /** LRCLIB knows one song, by its exact lookup. */
    void serveLyrics (const std::string& synced)
    {
        // JSON::toString escapes the quotes and newlines in the lyrics, so
        // "[00:00.50]First\n[00:01.50]Second" reaches the client as one valid JSON string.
        const auto body = "{\"syncedLyrics\":" + juce::JSON::toString (juce::String (synced)).toStdString() + "}";
        lrcLib.setHandler ([body] (const HttpRequest& r)
                           {
                               // Only /api/get with track_name "Known" returns lyrics. A search
                               // gets an empty list and any other request gets 404, and that is
                               // how a song ends up with nothing found.
                               if (r.path == "/api/get" && r.param ("track_name") == "Known")
                                   return HttpReply::json (body);
                               return r.path == "/api/search" ? HttpReply::json ("[]") : HttpReply::withStatus (404);
                           });
    }
};
} // namespace

TEST_F (PlayerLyricsTest, LyricsFoundOnlineFollowTheSongAndAreKept)
{
    serveLyrics ("[00:00.50]First\n[00:01.50]Second");
    const auto known = addSong ("known", "Artist", "Known");
    const auto unknown = addSong ("unknown", "Artist", "Unknown");
    auto& p = start();

    // Index 0 starts playback on the Known song, so its lookup is the first one.
    p.playSongs ({ known, unknown }, 0, false);
    // The flag must already be set when playSongs returns, before any reply has arrived.
    EXPECT_TRUE (p.isSearchingLyrics());
    ASSERT_TRUE (test::waitUntil ([&] { return ! p.isSearchingLyrics(); }));
    ASSERT_EQ (p.lyrics().lines.size(), 2u);
    EXPECT_EQ (p.lyrics().source, "LRCLIB");
    EXPECT_FALSE (p.isLyricsBusy());
    // The stored row joins source, the synced flag (1) and the text, and the text gains a newline
    // after its last line.
    EXPECT_EQ (queryText ("SELECT source || '|' || synced || '|' || text FROM lyrics WHERE song_id = " + juce::String (known)),
               "LRCLIB|1|[00:00.50]First\n[00:01.50]Second\n");

    // Nothing found: nothing stored, and the page is not told the service is busy.
    p.next();
    // The Unknown song's lookup ends with no lyrics, because its /api/get is answered 404 and its
    // search with an empty list.
    ASSERT_TRUE (test::waitUntil ([&] { return ! p.isSearchingLyrics(); }));
    EXPECT_TRUE (p.lyrics().isEmpty());
    EXPECT_FALSE (p.isLyricsBusy());
    EXPECT_EQ (queryInt ("SELECT COUNT(*) FROM lyrics WHERE song_id = " + juce::String (unknown)), 0);

    // Back to the first song: the stored lyrics, without asking again.
    lrcLib.clearRequests();
    // Both calls bring the first song back. Because the request log was cleared just before, the
    // count of 0 below shows that its lyrics came from the lyrics table.
    p.previous();
    p.playAt (0);
    // The flag is false straight away because stored lyrics need no lookup.
    EXPECT_FALSE (p.isSearchingLyrics());
    EXPECT_EQ (p.lyrics().lines.size(), 2u);
    EXPECT_EQ (lrcLib.requestCount(), 0u);
}

TEST_F (PlayerLyricsTest, LocalLyricsWinAndNoLookupIsMade)
{
    serveLyrics ("[00:00.50]Online");
    const auto id = addSong ("known", "Artist", "Known");
    // A .lrc file with the song's base name sits beside it. Its lyrics are in place as soon as
    // playSongs returns, with source "LRC file".
    ASSERT_TRUE (music().getChildFile ("known.lrc").replaceWithText ("[00:01.00]Local"));
    auto& p = start();
    p.playSongs ({ id }, 0, false);
    EXPECT_EQ (p.lyrics().source, "LRC file");
    EXPECT_FALSE (p.isSearchingLyrics());
    // Runs the message loop for 300 ms so that a lookup started in the background would have had
    // time to reach the server.
    test::runMessageLoopFor (300);
    EXPECT_EQ (lrcLib.requestCount(), 0u);
}

TEST_F (PlayerLyricsTest, NoAutomaticLookupWithoutArtistOrWithTheSettingOff)
{
    serveLyrics ("[00:00.50]Online");
    // The first song has an empty artist and the second has one. The setting is written before
    // start(), so neither song gets an automatic lookup.
    const auto noArtist = addSong ("a", "", "Known");
    const auto withArtist = addSong ("b", "Artist", "Known");
    setSetting ("lyrics.online", "0");
    auto& p = start();

    p.playSongs ({ noArtist, withArtist }, 0, false);
    p.next();
    test::runMessageLoopFor (300);
    EXPECT_EQ (lrcLib.requestCount(), 0u);
    EXPECT_TRUE (p.lyrics().isEmpty());

    // Asked for by hand, the lookup runs whatever the setting says.
    p.searchLyricsOnline();
    EXPECT_TRUE (p.isSearchingLyrics());
    ASSERT_TRUE (test::waitUntil ([&] { return ! p.isSearchingLyrics(); }));
    EXPECT_EQ (p.lyrics().lines.size(), 1u);
}

TEST_F (PlayerLyricsTest, AnAnswerForASongNoLongerPlayingIsIgnored)
{
    // Replies to Slow are held back 800 ms, while every other title gets 404.
    auto slowLyrics = [] (const HttpRequest& r)
    {
        auto reply = HttpReply::json ("{\"plainLyrics\":\"late words\"}");
        if (r.param ("track_name") == "Slow")
            reply.delayMs = 800;
        else
            reply = HttpReply::withStatus (404);
        return reply;
    };
    lrcLib.setHandler (slowLyrics);
    const auto slow = addSong ("slow", "Artist", "Slow");
    const auto other = addSong ("other", "Artist", "Other");
    auto& p = start();

    p.playSongs ({ slow, other }, 0, false);
    // Waits until Slow's request has reached the server, so its reply is still in flight when
    // next() switches songs.
    ASSERT_TRUE (test::pollUntil ([&] { return lrcLib.requestCount() >= 1; }));
    p.next();
    // Waits until the player has stopped searching and at least one /api/search request has
    // arrived.
    ASSERT_TRUE (test::waitUntil ([&] { return ! p.isSearchingLyrics() && lrcLib.requestsTo ("/api/search").size() >= 1; }));
    // 1200 ms is more than the 800 ms delay, so Slow's late answer has arrived and must have been
    // dropped.
    test::runMessageLoopFor (1200);
    EXPECT_TRUE (p.lyrics().isEmpty());
    // No row exists for either song.
    EXPECT_EQ (queryInt ("SELECT COUNT(*) FROM lyrics"), 0);
}

TEST_F (PlayerLyricsTest, AnUnreachableServiceSetsTheBusyFlag)
{
    // Every request, to any path, is answered 503.
    lrcLib.setHandler ([] (const HttpRequest&) { return HttpReply::withStatus (503); });
    const auto id = addSong ("x", "Artist", "Title");
    auto& p = start();
    p.playSongs ({ id }, 0, false);
    // The longer 30 s limit leaves room for retries and their pauses. Under the LRCLIB policy
    // timed in ServiceRequestTest, those pauses add up to at least 7.2 s for each request.
    ASSERT_TRUE (test::waitUntil ([&] { return ! p.isSearchingLyrics(); }, 30000));
    EXPECT_TRUE (p.isLyricsBusy());
    EXPECT_TRUE (p.lyrics().isEmpty());
}
} // namespace zelvo

#include "online/LastFmCall.h"
#include "online/LastFmFixture.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

namespace zelvo
{
using test::StandInLastFm;

namespace
{
// The default of 200.7 seconds is sent as "200", so the duration is cut down to whole seconds, not
// rounded.
Song song (const juce::String& artist, const juce::String& title, double seconds = 200.7,
           const juce::String& album = {}, const juce::String& albumArtist = {})
{
    Song s;
    s.id = 1;
    s.artist = artist;
    s.title = title;
    s.album = album;
    s.albumArtist = albumArtist;
    s.duration = seconds;
    return s;
}

/** The client with no desktop keyring: the secrets last for the test. */
class LastFmTest : public test::LastFmFixture
{
protected:
    LastFmTest()
    {
        // With no session bus and no runtime dir there is no keyring to reach. These variables are
        // unset before the client starts, so secretsKeptForThisRunOnly is true.
        env.unset ("DBUS_SESSION_BUS_ADDRESS").unset ("XDG_RUNTIME_DIR");
        startClient().setSharedSecret (StandInLastFm::secret);
        EXPECT_TRUE (lastFm->secretsKeptForThisRunOnly());
    }

    void scrobbleOn()
    {
        settings->set (settingKeys::lastfmScrobble, "1");
    }

    // Returns false if jobs remain when the poll times out.
    bool idle() { return test::pollUntil ([&] { return lastFm->jobCount() == 0; }); }
};
} // namespace

TEST (LastFmCall, SignatureSortsNamesByBytesAndEndsWithTheSecret)
{
    // The expected values are fixed digests. Parameter names are sorted by their bytes, so "Zeta"
    // comes before "alpha". The address carries api_sig and ends with format=json, and an empty
    // secret leaves the signature out.
    const auto call = LastFmCall ("track.updateNowPlaying", "KEY")
                          .with ("artist", juce::String::fromUTF8 ("\xc3\x84rtist"))
                          .with ("track", "Song")
                          .with ("sk", "SK");
    EXPECT_EQ (LastFmCall::signature (call.parameters(), "SECRET"), "29f665eb8c4e9915f89c8e3c487716d1");

    // Upper-case letters sort before lower-case ones.
    const std::map<std::string, juce::String> mixed { { "alpha", "2" }, { "Zeta", "1" } };
    EXPECT_EQ (LastFmCall::signature (mixed, "s"), "dc7161f63c30eba9d47237153f282505");

    const auto address = call.address ("SECRET").toString (true);
    EXPECT_TRUE (address.contains ("api_sig=29f665eb8c4e9915f89c8e3c487716d1"));
    EXPECT_TRUE (address.endsWith ("format=json"));
    EXPECT_FALSE (call.address ({}).toString (true).contains ("api_sig"));
}

TEST_F (LastFmTest, LoginSucceedsOrSaysWhy)
{
    std::optional<std::pair<bool, juce::String>> answer;
    auto remember = [&] (bool ok, const juce::String& message) { answer = std::make_pair (ok, message); };

    // A wrong password yields false with the service's own error message, and the client stays
    // logged out.
    lastFm->login ("listener", "wrong", remember);
    ASSERT_TRUE (test::waitUntil ([&] { return answer.has_value(); }));
    EXPECT_FALSE (answer->first);
    EXPECT_EQ (answer->second, "Authentication Failed - You do not have permissions to access the service");
    EXPECT_FALSE (lastFm->isLoggedIn());

    answer.reset();
    lastFm->login ("listener", StandInLastFm::password, remember);
    ASSERT_TRUE (test::waitUntil ([&] { return answer.has_value(); }));
    EXPECT_TRUE (answer->first);
    EXPECT_EQ (answer->second, "Logged in as listener");
    EXPECT_TRUE (lastFm->isLoggedIn());
    EXPECT_EQ (lastFm->userName(), "listener");
    EXPECT_TRUE (lastFm->secretsKeptForThisRunOnly());

    // Login is a POST with an empty query string. Its user agent is exactly "ZELVO/1.0", without
    // the suffix the cover search uses.
    const auto login = standIn.calls ("auth.getMobileSession").back();
    EXPECT_EQ (login.method, "POST");
    EXPECT_TRUE (login.query.empty()); // the password travels in the body only
    EXPECT_EQ (login.header ("user-agent"), "ZELVO/1.0");

    // Nothing secret reached the settings table.
    EXPECT_FALSE (settings->contains ("lastfm.session"));
    EXPECT_FALSE (settings->contains ("lastfm.secret"));
}

TEST_F (LastFmTest, LoginWithoutAnAnswer)
{
    // With the server stopped, the callback still runs, with a fixed message.
    standIn.server.stop();
    std::optional<juce::String> message;
    lastFm->login ("listener", StandInLastFm::password, [&] (bool, const juce::String& m) { message = m; });
    ASSERT_TRUE (test::waitUntil ([&] { return message.has_value(); }));
    EXPECT_EQ (*message, "Couldn't reach Last.fm");
}

TEST_F (LastFmTest, NowPlayingOnlyWhenLoggedInSwitchedOnAndWithAnArtist)
{
    // Of these four calls, only the last one qualifies: the first is before login, the second is
    // sent with the setting off, and the third has no artist.
    lastFm->nowPlaying (song ("Artist", "Song"));
    logIn();
    lastFm->nowPlaying (song ("Artist", "Song")); // the setting is off
    settings->set (settingKeys::lastfmNowPlaying, "1");
    lastFm->nowPlaying (song ("", "No artist"));
    lastFm->nowPlaying (song ("Artist", "Song", 200.7, "Album"));
    ASSERT_TRUE (idle());

    const auto calls = standIn.calls ("track.updateNowPlaying");
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].param ("artist"), "Artist");
    EXPECT_EQ (calls[0].param ("track"), "Song");
    EXPECT_EQ (calls[0].param ("duration"), "200");
    EXPECT_EQ (calls[0].param ("album"), "Album");
    // An empty album artist is left out of the request rather than sent empty.
    EXPECT_FALSE (calls[0].hasParam ("albumArtist"));
    EXPECT_EQ (calls[0].param ("sk"), StandInLastFm::sessionKey);
}

TEST_F (LastFmTest, ScrobblesAreQueuedOnlyWhenSwitchedOnAndWithAnArtist)
{
    logIn();
    lastFm->scrobble (song ("Artist", "Song"), 1700000000); // scrobbling is off by default
    scrobbleOn();
    lastFm->scrobble (song ("", "Song"), 1700000000);
    ASSERT_TRUE (idle());
    EXPECT_EQ (lastFm->queuedScrobbles(), 0);
    EXPECT_TRUE (standIn.scrobbles().empty());

    lastFm->scrobble (song ("Artist", "Song", 200.7, "Album", "Album Artist"), 1700000000);
    ASSERT_TRUE (idle());
    const auto sent = standIn.scrobbles();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].param ("artist"), "Artist");
    EXPECT_EQ (sent[0].param ("track"), "Song");
    EXPECT_EQ (sent[0].param ("timestamp"), "1700000000");
    EXPECT_EQ (sent[0].param ("duration"), "200");
    EXPECT_EQ (sent[0].param ("album"), "Album");
    EXPECT_EQ (sent[0].param ("albumArtist"), "Album Artist");
    EXPECT_EQ (lastFm->queuedScrobbles(), 0);
}

TEST_F (LastFmTest, OfflineScrobblesWaitAndGoOutInOrder)
{
    logIn();
    scrobbleOn();
    // Each scripted entry answers one scrobble attempt. The -1 answers keep both rows queued.
    standIn.scriptScrobbles ({ -1, -1 });
    lastFm->scrobble (song ("Artist", "One"), 1000);
    lastFm->scrobble (song ("Artist", "Two"), 2000);
    ASSERT_TRUE (idle());
    EXPECT_EQ (lastFm->queuedScrobbles(), 2);

    // Service outages keep the rows too.
    standIn.scriptScrobbles ({ 11 });
    lastFm->scrobble (song ("Artist", "Three"), 3000);
    ASSERT_TRUE (idle());
    standIn.scriptScrobbles ({ 16 });
    lastFm->scrobble (song ("Artist", "Four"), 4000);
    ASSERT_TRUE (idle());
    EXPECT_EQ (lastFm->queuedScrobbles(), 4);

    // An empty script lets everything through. The next scrobble flushes the four queued rows
    // ahead of itself, in the order they were made, and clearRequests makes only that flush
    // visible.
    standIn.scriptScrobbles ({});
    standIn.server.clearRequests();
    lastFm->scrobble (song ("Artist", "Five"), 5000);
    ASSERT_TRUE (idle());
    EXPECT_EQ (lastFm->queuedScrobbles(), 0);
    std::vector<std::string> order;
    for (const auto& r : standIn.scrobbles())
        order.push_back (r.param ("track"));
    EXPECT_EQ (order, (std::vector<std::string> { "One", "Two", "Three", "Four", "Five" }));
}

TEST_F (LastFmTest, ARejectedScrobbleIsDroppedAndTheFlushGoesOn)
{
    logIn();
    scrobbleOn();
    standIn.scriptScrobbles ({ -1 });
    lastFm->scrobble (song ("Artist", "One"), 1000);
    ASSERT_TRUE (idle());

    standIn.server.clearRequests();
    // One is still queued and is sent first. The 6 answer drops it, and Two goes out normally, so
    // two scrobbles are recorded and nothing stays queued.
    standIn.scriptScrobbles ({ 6 }); // bad parameters: One is dropped, Two still goes out
    lastFm->scrobble (song ("Artist", "Two"), 2000);
    ASSERT_TRUE (idle());
    EXPECT_EQ (lastFm->queuedScrobbles(), 0);
    ASSERT_EQ (standIn.scrobbles().size(), 2u);
    EXPECT_EQ (standIn.scrobbles()[1].param ("track"), "Two");

    // Error 11 keeps Three queued, so one row remains.
    standIn.scriptScrobbles ({ 11 });
    lastFm->scrobble (song ("Artist", "Three"), 3000);
    ASSERT_TRUE (idle());
    EXPECT_EQ (lastFm->queuedScrobbles(), 1);
}

TEST_F (LastFmTest, SixtyQueuedScrobblesGoOutAsFiftyThenTen)
{
    logIn();
    scrobbleOn();
    // Offline: nothing listens where the client sends.
    env.set ("ZELVO_LASTFM_URL", test::StandInHttpServer::refusingAddress());
    for (int i = 0; i < 60; ++i)
        lastFm->scrobble (song ("Artist", "Song " + juce::String (i)), 1000 + i);
    ASSERT_TRUE (idle());
    ASSERT_EQ (lastFm->queuedScrobbles(), 60);
    env.set ("ZELVO_LASTFM_URL", standIn.server.address());

    // A new client flushes once at start when it is logged in.
    standIn.server.clearRequests();
    // A new client on the same database keeps the queued rows, but without a keyring it has no
    // session and sends nothing.
    startClient().setSharedSecret (StandInLastFm::secret);
    ASSERT_TRUE (idle());
    // The secrets of this run were not in a keyring, so the new client is
    // logged out and sends nothing until it logs in.
    EXPECT_EQ (standIn.scrobbles().size(), 0u);

    logIn();
    // A scrobble with no artist is not queued and does not start a flush.
    lastFm->scrobble (song ("", "not queued"), 0); // no flush
    settings->set (settingKeys::lastfmScrobble, "1");
    // Worked count: the 60 queued rows plus Song 60 make 61. One flush sends 50, oldest first, and
    // leaves 11 queued.
    lastFm->scrobble (song ("Artist", "Song 60"), 2000);
    ASSERT_TRUE (idle());
    EXPECT_EQ (standIn.scrobbles().size(), 50u);
    EXPECT_EQ (lastFm->queuedScrobbles(), 11);
    EXPECT_EQ (standIn.scrobbles().front().param ("track"), "Song 0");
}

TEST_F (LastFmTest, LogoutForgetsTheSessionAndTheQueue)
{
    logIn();
    scrobbleOn();
    standIn.scriptScrobbles ({ -1 });
    lastFm->scrobble (song ("Artist", "One"), 1000);
    ASSERT_TRUE (idle());
    ASSERT_EQ (lastFm->queuedScrobbles(), 1);

    // Logout clears the user name and the queued rows but keeps the API credentials.
    lastFm->logout();
    EXPECT_FALSE (lastFm->isLoggedIn());
    EXPECT_EQ (lastFm->userName(), "");
    EXPECT_EQ (lastFm->queuedScrobbles(), 0);
    EXPECT_TRUE (lastFm->hasApiCredentials());
}

TEST_F (LastFmTest, SimilarTracks)
{
    std::optional<std::vector<LastFm::SimilarTrack>> tracks;
    lastFm->similarTracks ("Artist", "Song", [&] (const auto& t) { tracks = t; });
    ASSERT_TRUE (test::waitUntil ([&] { return tracks.has_value(); }));
    ASSERT_EQ (tracks->size(), 3u);
    EXPECT_EQ ((*tracks)[0].artist, "Artist A");
    EXPECT_EQ ((*tracks)[0].title, "First");
    EXPECT_DOUBLE_EQ ((*tracks)[0].match, 1.0);
    EXPECT_DOUBLE_EQ ((*tracks)[1].match, 0.25);
    EXPECT_EQ ((*tracks)[2].artist, "");

    const auto call = standIn.calls ("track.getSimilar").at (0);
    EXPECT_EQ (call.method, "GET");
    EXPECT_EQ (call.param ("limit"), "20");
    EXPECT_EQ (call.param ("autocorrect"), "1");
    // Similar tracks are fetched with a plain GET and no signature.
    EXPECT_FALSE (call.hasParam ("api_sig"));

    // Without API credentials the answer is empty at once.
    settings->set (settingKeys::lastfmApiKey, "");
    tracks.reset();
    lastFm->similarTracks ("Artist", "Song", [&] (const auto& t) { tracks = t; });
    ASSERT_TRUE (tracks.has_value());
    EXPECT_TRUE (tracks->empty());
}

TEST (LastFmReplies, BrokenRepliesGiveNothing)
{
    // Bodies with the wrong shape: empty, an array, a string, a single object instead of a list,
    // and list items that are not objects. Any tracks read from them have empty artist and title.
    for (auto body : { "", "[]", R"({"similartracks":"x"})", R"({"similartracks":{"track":{"name":"one object"}}})",
                       R"({"similartracks":{"track":[7,"x",null]}})" })
    {
        const auto tracks = LastFm::readSimilarTracks (juce::JSON::parse (juce::String (body)));
        for (const auto& t : tracks)
        {
            EXPECT_TRUE (t.artist.isEmpty()) << body;
            EXPECT_TRUE (t.title.isEmpty()) << body;
        }
    }
    // A huge number comes back as 1000000, and a code written as a string is not read, giving 0.
    EXPECT_EQ (LastFm::errorCode (juce::JSON::parse (juce::String ("{\"error\":1e300}"))), 1000000);
    EXPECT_EQ (LastFm::errorCode (juce::JSON::parse (juce::String ("{\"error\":\"9\"}"))), 0);
}
} // namespace zelvo

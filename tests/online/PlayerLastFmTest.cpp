#include "online/OnlinePlayerFixture.h"
#include "support/WaitFor.h"

namespace zelvo
{
using test::StandInLastFm;

namespace
{
class PlayerLastFmTest : public test::OnlinePlayerFixture
{
protected:
    void logIn (Player& p)
    {
        p.settings().set (settingKeys::lastfmApiKey, StandInLastFm::apiKey);
        p.lastFm().setSharedSecret (StandInLastFm::secret);
        ASSERT_TRUE (StandInLastFm::logIn (p.lastFm()));
        p.settings().set (settingKeys::lastfmScrobble, "1");
        p.settings().set (settingKeys::lastfmNowPlaying, "1");
    }
};
} // namespace

TEST_F (PlayerLastFmTest, APlayIsAnnouncedAndScrobbledOnceItCounts)
{
    // 32 s long: it counts as played after 16 s of listening.
    const auto id = addSong ("long", "Artist", "Long Song", 32.0, "Album");
    auto& p = start();
    logIn (p);

    const auto before = juce::Time::currentTimeMillis() / 1000;
    p.playSongs ({ id }, 0, false);
    ASSERT_TRUE (test::waitUntil ([&] { return lastFm.calls ("track.updateNowPlaying").size() == 1; }));
    const auto announced = lastFm.calls ("track.updateNowPlaying")[0];
    EXPECT_EQ (announced.param ("track"), "Long Song");
    EXPECT_EQ (announced.param ("duration"), "32");
    EXPECT_TRUE (lastFm.scrobbles().empty());

    ASSERT_TRUE (test::waitUntil ([&] { return lastFm.scrobbles().size() == 1; }, 40000));
    const auto scrobble = lastFm.scrobbles()[0];
    EXPECT_EQ (scrobble.param ("artist"), "Artist");
    EXPECT_EQ (scrobble.param ("album"), "Album");
    const auto timestamp = std::stoll (scrobble.param ("timestamp"));
    EXPECT_GE (timestamp, before);
    EXPECT_LE (timestamp, before + 5); // when the play began, not when it counted
    // The queued row goes once the service's answer has been read.
    EXPECT_TRUE (test::waitUntil ([&] { return p.lastFm().queuedScrobbles() == 0; }));
}

TEST_F (PlayerLastFmTest, ShortSongsAreNeverScrobbled)
{
    // 10 s long: it counts as played after 5 s, but is too short to scrobble.
    const auto id = addSong ("short", "Artist", "Short", 10.0);
    auto& p = start();
    logIn (p);
    p.playSongs ({ id }, 0, false);
    ASSERT_TRUE (test::waitUntil ([&] { return queryInt ("SELECT play_count FROM songs WHERE id = " + juce::String (id)) == 1; }, 20000));
    test::runMessageLoopFor (500);
    EXPECT_TRUE (lastFm.scrobbles().empty());
    EXPECT_EQ (p.lastFm().queuedScrobbles(), 0);
}
} // namespace zelvo

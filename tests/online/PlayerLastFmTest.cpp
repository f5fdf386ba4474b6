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

// Two songs joined without a gap are announced and scrobbled once each, the
// second with the moment it began at the join, not when it counted.
TEST_F (PlayerLastFmTest, SongsJoinedWithoutAGapAreScrobbledWithTheirOwnStartTimes)
{
    const auto first = addSong ("first", "Artist", "First", 32.0, "Album");
    const auto second = addSong ("second", "Artist", "Second", 32.0, "Album");
    auto& p = start();
    logIn (p);

    const auto before = juce::Time::currentTimeMillis() / 1000;
    p.playSongs ({ first, second }, 0, false);
    // 18 s are left of the first: enough to count it, and the join comes then.
    p.seek (14.0);
    ASSERT_TRUE (test::waitUntil ([&] { return lastFm.scrobbles().size() == 2; }, 60000));
    const auto scrobbles = lastFm.scrobbles();
    EXPECT_EQ (scrobbles[0].param ("track"), "First");
    EXPECT_EQ (scrobbles[1].param ("track"), "Second");
    const auto began = [&] (int i) { return std::stoll (scrobbles[(size_t) i].param ("timestamp")) - before; };
    EXPECT_GE (began (0), 0);
    EXPECT_LE (began (0), 2);
    EXPECT_GE (began (1), 16);
    EXPECT_LE (began (1), 21);

    const auto announced = lastFm.calls ("track.updateNowPlaying");
    ASSERT_EQ (announced.size(), 2u);
    EXPECT_EQ (announced[1].param ("track"), "Second");
    EXPECT_EQ (queryInt ("SELECT sum(play_count) FROM songs"), 2);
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

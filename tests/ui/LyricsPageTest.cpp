/*
 * Tests the lyrics page: a timed LRC sidecar highlights the sung line and keeps it centred, clicks
 * seek, plain text stays still, and an empty page says why. The fixture adds songs, writes .lrc
 * files beside them, builds a LyricsPage sized so its viewport is 600 high, and loads songs
 * paused. Tests drive the page by seeking the player and then calling tick() before checking the
 * highlight and scroll. Clicks are built by hand and passed straight to the lines component's
 * mouseUp.
 */
#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "support/StandInHttpServer.h"
#include "ui/LyricsPage.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Placed between the parts of the page's subtitle.
const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");

/** "[mm:ss.cc]" */
juce::String stamp (double seconds)
{
    // Working in hundredths rounded once keeps the three fields consistent: 75.5 s is 7550, giving
    // [01:15.50].
    const auto centis = juce::roundToInt (seconds * 100.0);
    return "[" + juce::String (centis / 6000).paddedLeft ('0', 2) + ":" + juce::String ((centis / 100) % 60).paddedLeft ('0', 2)
           + "." + juce::String (centis % 100).paddedLeft ('0', 2) + "]";
}

class LyricsPageTest : public test::PlayerWindowTest
{
protected:
    /** A song whose sidecar file holds thirty lines, the first at 1 s and one every half second. */
    juce::int64 addSyncedSong()
    {
        const auto id = addSong ("Tide", "Harbour Lights");
        juce::String lrc ("[ar:Harbour Lights]\n");
        for (int i = 0; i < 30; ++i)
            lrc << stamp (1.0 + 0.5 * i) << (i == 7 ? juce::String() : "Line " + juce::String (i)) << "\n";
        EXPECT_TRUE (music().getChildFile ("Tide.lrc").replaceWithText (lrc));
        return id;
    }

    std::unique_ptr<LyricsPage> makePage()
    {
        auto page = std::make_unique<LyricsPage> (*player, navigator);
        page->setSize (1200, 676); // a viewport of 600
        page->setVisible (true);
        return page;
    }

    /** Loads the song paused at the time. */
    void loadAt (juce::int64 id, double seconds)
    {
        ASSERT_TRUE (player->playSong (id, seconds, false));
        // Delivers messages so the page has the new song and its lyrics before the test checks.
        test::deliverPendingMessages();
    }

    // Builds a single left-button click at a point in the component's own coordinates, so mouseUp
    // can be called directly without real input.
    static juce::MouseEvent clickOn (juce::Component& component, juce::Point<int> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                                 juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                 &component, &component, now, at.toFloat(), now, 1, false);
    }

    test::RecordingNavigator navigator;
};

TEST_F (LyricsPageTest, TheSungLineIsHighlightedAndKeptInTheMiddle)
{
    const auto id = addSyncedSong();
    start();
    auto page = makePage();
    loadAt (id, 0.0);
    ASSERT_TRUE (player->lyrics().synced);
    ASSERT_EQ (player->lyrics().lines.size(), 30u);
    // Each line is 46 high; the extra 400 is 200 above the first line and 200 below the last.
    EXPECT_EQ (page->lines().getHeight(), 30 * 46 + 400);
    EXPECT_EQ (page->viewport().getHeight(), 600);
    EXPECT_EQ (page->subtitle(), "Tide" + separator + "Harbour Lights" + separator + "LRC file (synced)");

    struct Case
    {
        double seconds;
        int line;
        int scroll;
    };
    const Case cases[] = {
        { 0.5, -1, 0 },                  // before the first stamped line: nothing
        { 1.0, 0, 0 },                   // the first line, near the top
        { 5.2, 8, 8 * 46 - 300 + 223 },  // 5.0 s is line 8: centred
        { 9.74, 17, 17 * 46 - 300 + 223 },
        { 3.0, 4, 4 * 46 - 300 + 223 },  // back again
        { 1.6, 1, 0 },                   // the top cannot go above 0
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.seconds);
        player->seek (k.seconds);
        page->tick();
        EXPECT_EQ (page->lines().currentLine(), k.line);
        EXPECT_EQ (page->viewport().getViewPositionY(), k.scroll);
    }
}

TEST_F (LyricsPageTest, WithFollowOffTheViewStaysWhereTheUserPutItWhileTheHighlightMoves)
{
    const auto id = addSyncedSong();
    start();
    auto page = makePage();
    loadAt (id, 1.0);
    // Turns follow off; messages are delivered so the change takes effect before the view is moved
    // by hand.
    page->followToggle().triggerClick();
    test::deliverPendingMessages();
    ASSERT_FALSE (page->followToggle().getToggleState());

    page->viewport().setViewPosition (0, 250);
    for (const double seconds : { 4.0, 12.0, 2.0 })
    {
        player->seek (seconds);
        page->tick();
        EXPECT_EQ (page->lines().currentLine(), (int) ((seconds - 1.0) / 0.5));
        EXPECT_EQ (page->viewport().getViewPositionY(), 250);
    }
}

TEST_F (LyricsPageTest, AClickOnASyncedLinePlaysFromItsTime)
{
    const auto id = addSyncedSong();
    start();
    auto page = makePage();
    loadAt (id, 0.0);
    ASSERT_FALSE (player->isPlaying());

    auto& lines = page->lines();
    // Lines fill y 200 up to 200 + 30 * 46; outside that lineAtY gives -1.
    EXPECT_EQ (lines.lineAtY (199), -1);
    EXPECT_EQ (lines.lineAtY (200 + 30 * 46), -1);
    lines.mouseUp (clickOn (lines, { 300, 200 + 10 * 46 + 20 }));
    EXPECT_NEAR (player->position(), 6.0, 0.2);
    EXPECT_TRUE (player->isPlaying());
    page->tick();
    EXPECT_EQ (lines.currentLine(), 10);

    // Below the last line nothing happens.
    player->seek (2.0);
    // y 200 + 31 * 46 is below the last line, so the position stays near 2 s.
    lines.mouseUp (clickOn (lines, { 300, 200 + 31 * 46 }));
    EXPECT_NEAR (player->position(), 2.0, 0.3);
}

TEST_F (LyricsPageTest, PlainLyricsNeverHighlightScrollOrSeek)
{
    const auto id = addSong ("Plain", "Someone");
    juce::String text;
    for (int i = 0; i < 40; ++i)
        text << "Verse line " << i << "\n";
    // With no stamps the lyrics are plain: 40 unsynced lines.
    ASSERT_TRUE (music().getChildFile ("Plain.lrc").replaceWithText (text));
    start();
    auto page = makePage();
    loadAt (id, 0.0);
    ASSERT_FALSE (player->lyrics().synced);
    ASSERT_EQ (player->lyrics().lines.size(), 40u);
    EXPECT_EQ (page->subtitle(), "Plain" + separator + "Someone" + separator + "LRC file");

    for (const double seconds : { 0.0, 5.0, 15.0 })
    {
        player->seek (seconds);
        page->tick();
        EXPECT_EQ (page->lines().currentLine(), -1);
        EXPECT_EQ (page->viewport().getViewPositionY(), 0);
    }
    // The click neither seeks nor plays: the position stays at the last seek, 15 s.
    page->lines().mouseUp (clickOn (page->lines(), { 300, 200 + 5 * 46 + 10 }));
    EXPECT_NEAR (player->position(), 15.0, 0.05);
    EXPECT_FALSE (player->isPlaying());
}

TEST_F (LyricsPageTest, WithoutLinesThePageSaysWhy)
{
    const auto id = addSong ("Quiet", "Nobody");
    const auto anonymous = addSong ("Nameless", "");
    test::StandInHttpServer lrcLib;
    // Points the online lyrics lookup at the test server's address.
    environment.set ("ZELVO_LRCLIB_URL", lrcLib.address());
    start();
    auto page = makePage();
    EXPECT_EQ (page->emptyMessage(), "Nothing playing");
    EXPECT_EQ (page->subtitle(), "");
    EXPECT_FALSE (page->searchButton().isVisible());
    EXPECT_FALSE (page->viewport().isVisible());

    // Offline: nothing asked, nothing found.
    settings().set ("lyrics.online", "0");
    // Offline, with an empty artist: the subtitle shows "Unknown artist" and the search button is
    // offered.
    loadAt (anonymous, 0.0);
    EXPECT_EQ (page->emptyMessage(), "No lyrics found for this song");
    EXPECT_EQ (page->subtitle(), "Nameless" + separator + "Unknown artist");
    EXPECT_TRUE (page->searchButton().isVisible());

    // A lookup that takes its time, then a service that is busy.
    std::atomic<int> status { 200 };
    // At status 200, /api/get answers 404 and every other path an empty JSON list, each after 1.5
    // s so the searching state can be seen; any other status is returned at once.
    lrcLib.setHandler ([&] (const test::HttpRequest& request) {
        if (status.load() != 200)
            return test::HttpReply::withStatus (status.load());
        auto nothing = request.path == "/api/get" ? test::HttpReply::withStatus (404) : test::HttpReply::json ("[]");
        nothing.delayMs = 1500;
        return nothing;
    });
    loadAt (id, 0.0);
    page->searchButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_TRUE (player->isSearchingLyrics());
    EXPECT_EQ (page->emptyMessage(), "Looking for lyrics...");
    EXPECT_FALSE (page->searchButton().isVisible());
    ASSERT_TRUE (test::waitUntil ([&] { return ! player->isSearchingLyrics(); }, 30000));
    EXPECT_EQ (page->emptyMessage(), "No lyrics found for this song");

    status = 503;
    page->searchButton().triggerClick();
    test::deliverPendingMessages();
    // Busy replies set isLyricsBusy and show the search button again for another try.
    ASSERT_TRUE (test::waitUntil ([&] { return ! player->isSearchingLyrics(); }, 60000));
    EXPECT_TRUE (player->isLyricsBusy());
    EXPECT_EQ (page->emptyMessage(), "LRCLIB is busy right now - try Search online again in a moment");
    EXPECT_TRUE (page->searchButton().isVisible());
}
} // namespace
} // namespace zelvo

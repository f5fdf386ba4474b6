/*
 * Tests of the queue page. Each test adds songs through the player fixture, starts the player, and
 * builds a QueuePage on that player with a recording navigator. The page learns of queue and
 * player changes through messages, so each change is followed by deliverPendingMessages before the
 * page is checked. The checks cover the table's rows and current mark, the subtitle, and the
 * buttons. The routes the navigator records show where saving leads.
 */
#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "ui/QueuePage.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Adds a page factory and the navigator to the player fixture. The page is handed this navigator,
// so a route it asks for can be read from navigator.routes afterwards.
class QueuePageTest : public test::PlayerWindowTest
{
protected:
    // Dereferences the fixture's player, so start() must have run first. The fixed size gives the
    // table room for rows, and the scroll test relies on how many fit.
    std::unique_ptr<QueuePage> makePage()
    {
        auto page = std::make_unique<QueuePage> (*player, navigator);
        page->setSize (1360, 680);
        return page;
    }

    // Returns the song ids of the table's rows in row order, ready to compare with queue items.
    static std::vector<juce::int64> shownIds (QueuePage& page)
    {
        return Library::idsOf (page.table().songs());
    }

    test::RecordingNavigator navigator;
};

TEST_F (QueuePageTest, RowsFollowTheQueueAndTheHeaderSaysWhereItIs)
{
    const auto a = addSong ("A", "X");
    const auto b = addSong ("B", "Y");
    const auto c = addSong ("C", "Z");
    start();
    auto page = makePage();
    // With nothing queued, the page reads "Empty", hides the table and disables both Clear and
    // Save.
    EXPECT_EQ (page->subtitle(), "Empty");
    EXPECT_FALSE (page->table().isVisible());
    EXPECT_FALSE (page->clearButton().isEnabled());
    EXPECT_FALSE (page->saveButton().isEnabled());

    // Playback starts at index 1 (b), and the subtitle counts from one, so it reads "2 of 3".
    player->playSongs ({ a, b, c }, 1, false);
    test::deliverPendingMessages();
    EXPECT_EQ (shownIds (*page), (std::vector<juce::int64> { a, b, c }));
    EXPECT_TRUE (page->table().isCurrent (1));
    EXPECT_EQ (page->subtitle(), juce::String::fromUTF8 ("2 of 3  \xc2\xb7  drag to reorder"));
    EXPECT_TRUE (page->table().isVisible());

    // A move anywhere (here the queue's own) shows at the next change message.
    player->queue().move (2, 0);
    // Moving entry 2 to the front gives c, a, b. The playing b is now at index 2, so the subtitle
    // reads "3 of 3".
    test::deliverPendingMessages();
    EXPECT_EQ (shownIds (*page), (std::vector<juce::int64> { c, a, b }));
    EXPECT_EQ (page->subtitle(), juce::String::fromUTF8 ("3 of 3  \xc2\xb7  drag to reorder"));

    // The third of twenty entries, shuffled.
    std::vector<juce::int64> twenty (20, a);
    // Twenty copies of one id still make twenty rows, because rows are queue places rather than
    // distinct songs.
    player->queue().setItems (twenty, 0);
    player->queue().setShuffle (true);
    // playAt(2) makes the third entry current. Only row 2 is marked current, even though every row
    // holds the same id, and the shuffle flag adds its own part to the subtitle.
    player->playAt (2);
    test::deliverPendingMessages();
    EXPECT_EQ (page->subtitle(), juce::String::fromUTF8 ("3 of 20  \xc2\xb7  shuffled  \xc2\xb7  drag to reorder"));
    EXPECT_EQ (page->table().songs().size(), 20u);
    EXPECT_TRUE (page->table().isCurrent (2));
    EXPECT_FALSE (page->table().isCurrent (0));
}

TEST_F (QueuePageTest, ASongGoneFromTheLibraryKeepsItsRowSoRowsStayQueuePlaces)
{
    const auto a = addSong ("A", "X");
    const auto b = addSong ("B", "Y");
    const auto c = addSong ("C", "Z");
    start();
    // The queue holds a, b, c, with the current entry at 0.
    player->queue().setItems ({ a, b, c }, 0);
    // As a rescan does: the library forgets the song, the queue still has it.
    player->library().applyChanges ({}, { b });
    ASSERT_FALSE (player->library().songById (b).has_value());
    ASSERT_EQ (player->queue().size(), 3);

    auto page = makePage();
    ASSERT_EQ (page->table().songs().size(), 3u);
    // A song missing from the library still gets a row with a placeholder title, so row indices
    // stay equal to queue positions.
    EXPECT_EQ (page->table().songs()[1].title, "Song no longer in the library");

    // Deleting the third row takes out the third entry, not a neighbour.
    page->table().listBox().selectRow (2);
    page->table().deleteSelected();
    test::deliverPendingMessages();
    EXPECT_EQ (player->queue().items(), (std::vector<juce::int64> { a, b }));
    EXPECT_EQ (shownIds (*page), (std::vector<juce::int64> { a, b }));
}

TEST_F (QueuePageTest, ClearEmptiesTheQueueWhileTheSongPlaysOn)
{
    const auto a = addSong ("A", "X");
    const auto b = addSong ("B", "Y");
    // Plays a then b, starting at index 0.
    start().playSongs ({ a, b }, 0, false);
    auto page = makePage();
    ASSERT_TRUE (player->isPlaying());

    // Clear empties the queue but leaves a current and still playing. The page then shows "Empty"
    // with no rows.
    page->clearButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_TRUE (player->queue().isEmpty());
    EXPECT_TRUE (player->isPlaying());
    EXPECT_EQ (player->currentSongId(), a);
    EXPECT_EQ (page->subtitle(), "Empty");
    EXPECT_TRUE (page->table().songs().empty());
}

TEST_F (QueuePageTest, SavingKeepsThePlayingOrderInANewPlaylistAndShowsIt)
{
    const auto a = addSong ("A", "X");
    const auto b = addSong ("B", "Y");
    const auto c = addSong ("C", "Z");
    start();
    auto page = makePage();

    // An empty queue makes no playlist.
    page->saveAsPlaylist();
    EXPECT_TRUE (player->library().playlists().empty());
    EXPECT_TRUE (navigator.routes.empty());

    // The queue holds a twice, and the saved playlist must keep the duplicate and the order c, a,
    // b, a.
    player->queue().setItems ({ c, a, b, a }, 0);
    test::deliverPendingMessages();
    EXPECT_TRUE (page->saveButton().isEnabled());
    // The time is taken before the click, so the name may match either this minute or the next
    // one, in case the minute turns during the save.
    const auto before = juce::Time::getCurrentTime();
    page->saveButton().triggerClick();
    test::deliverPendingMessages();
    const auto playlists = player->library().playlists();
    ASSERT_EQ (playlists.size(), 1u);
    // The name carries the minute it was saved in (which may just have turned).
    const auto name = playlists.front().name;
    EXPECT_TRUE (name == "Queue " + before.formatted ("%d %b %Y %H:%M")
                 || name == "Queue " + juce::Time::getCurrentTime().formatted ("%d %b %Y %H:%M")) << name;
    EXPECT_EQ (Library::idsOf (player->library().playlistSongs (playlists.front().id)), (std::vector<juce::int64> { c, a, b, a }));
    ASSERT_EQ (navigator.routes.size(), 1u);
    // After the save, the page navigates exactly once, to the new playlist's page by its id.
    EXPECT_EQ (navigator.routes.front(), Route (PageId::playlist, {}, {}, playlists.front().id));
}

TEST_F (QueuePageTest, NowPlayingScrollsToTheCurrentEntry)
{
    const auto a = addSong ("A", "X");
    start();
    // Sixty entries put entry 50 well below the rows that fit in the 680-high page.
    player->queue().setItems (std::vector<juce::int64> (60, a), 0);
    auto page = makePage();
    // jumpTo changes the current entry without scrolling, so the last visible row is still below
    // 50.
    player->queue().jumpTo (50);
    test::deliverPendingMessages();

    auto& list = page->table().listBox();
    // The row 10 px above the list's bottom edge is the last visible row.
    EXPECT_LT (list.getRowContainingPosition (10, list.getHeight() - 10), 50);
    page->nowPlayingButton().triggerClick();
    test::deliverPendingMessages();
    // After Now playing, row 50 must lie between the first and last visible rows.
    const auto first = list.getRowContainingPosition (10, 10);
    const auto last = list.getRowContainingPosition (10, list.getHeight() - 10);
    EXPECT_LE (first, 50);
    EXPECT_GE (last, 50);
}
} // namespace
} // namespace zelvo

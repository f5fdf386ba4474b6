/*
 * Tests the playlists overview page and the single playlist page against a real player: card order
 * and counts, header subtitles and menu visibility, drag reordering, an M3U export and import
 * round trip, resolution of relative entries, and the rename and delete prompts. Each test inserts
 * song rows straight into the database before start(). It then drives library calls and page
 * methods, and checks the library state, the page's own lists and the routes recorded by the
 * navigator.
 */
#include "AlertWindows.h"
#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "ui/PlaylistActions.h"
#include "ui/PlaylistPage.h"
#include "ui/PlaylistsPage.h"

namespace zelvo
{
namespace
{
class PlaylistPagesTest : public test::PlayerWindowTest
{
protected:
    // Inserts a row only and writes no file, so paths such as /m/a.flac need not exist on disk.
    juce::int64 song (const juce::String& path, const juce::String& title, const juce::String& artist = "Artist", double seconds = 60.0)
    {
        return test::insertSong (*db, test::SongRow (path).withTitle (title).withArtist (artist).withDuration (seconds));
    }

    std::unique_ptr<PlaylistPage> playlistPage (juce::int64 id)
    {
        auto page = std::make_unique<PlaylistPage> (*player, navigator);
        page->setSize (1000, 700);
        page->setVisible (true);
        // The fourth field of the route carries the playlist id, which can also be PlaylistsPage's
        // built-in favouritesId or historyId.
        page->show ({ PageId::playlist, {}, {}, id });
        return page;
    }


    // Returns the whole file text, not split lines, so callers search it with contains.
    static juce::String lines (const juce::File& file) { return file.loadFileAsString(); }

    test::RecordingNavigator navigator;
};

TEST_F (PlaylistPagesTest, CardsLeadWithFavouritesAndHistoryThenPlaylistsByName)
{
    const auto a = song ("/m/a.flac", "A");
    const auto b = song ("/m/b.flac", "B");
    start();
    auto& library = player->library();
    library.setFavourite (b, true);
    library.recordPlay (a);
    library.recordPlay (a);
    const auto zed = library.createPlaylist ("zed");
    const auto alpha = library.createPlaylist ("Alpha");
    library.addToPlaylist (alpha, { a });

    PlaylistsPage page (*player, navigator);
    page.setSize (1000, 700);
    page.refresh();

    const auto& cards = page.cards().grid().cards();
    // Favourites and History always lead, then playlists by name ignoring case, so "Alpha" comes
    // before "zed". History counts plays, not distinct songs: a played twice gives "2 songs".
    ASSERT_EQ (cards.size(), 4u);
    const std::vector<std::pair<juce::String, juce::String>> expected {
        { "Favourites", "1 song" }, { "History", "2 songs" }, { "Alpha", "1 song" }, { "zed", "0 songs" }
    };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (cards[i].title, expected[i].first);
        EXPECT_EQ (cards[i].subtitle, expected[i].second);
    }
    EXPECT_EQ (page.subtitle(), "4 playlists");
    // The built-in lists have no menu; a playlist's card has one.
    EXPECT_EQ (cards[0].onMenu, nullptr);
    EXPECT_EQ (cards[1].onMenu, nullptr);
    ASSERT_NE (cards[3].onMenu, nullptr);

    // The clicks only record routes on the navigator, so the test can compare them in order.
    cards[1].onClick();
    cards[3].onClick();
    ASSERT_EQ (navigator.routes.size(), 2u);
    EXPECT_EQ (navigator.routes[0], Route (PageId::playlist, {}, {}, PlaylistsPage::historyId));
    EXPECT_EQ (navigator.routes[1], Route (PageId::playlist, {}, {}, zed));

    // A new playlist shows without asking once the page is on screen again.
    page.setVisible (false);
    // While the page is hidden, delivering the change messages does not add the card. Becoming
    // visible again brings the count from 4 to 5.
    library.createPlaylist ("Middle");
    test::deliverPendingMessages();
    EXPECT_EQ (page.cards().grid().cards().size(), 4u);
    page.setVisible (true);
    EXPECT_EQ (page.cards().grid().cards().size(), 5u);
    EXPECT_EQ (page.subtitle(), "5 playlists");
}

TEST_F (PlaylistPagesTest, HeaderOffersDragAndMoreOnlyForRealPlaylistsOfTwoOrMore)
{
    const auto a = song ("/m/a.flac", "A", "X", 61.0);
    const auto b = song ("/m/b.flac", "B", "X", 60.0);
    start();
    auto& library = player->library();
    library.setFavourite (a, true);
    library.setFavourite (b, true);
    const auto one = library.createPlaylist ("One");
    library.addToPlaylist (one, { a });
    const auto two = library.createPlaylist ("Two");
    library.addToPlaylist (two, { a, b });

    struct Case
    {
        juce::int64 id;
        juce::String name;
        std::string subtitle;
        bool more;
    };
    // The durations add up as 61 + 60 = 121 s, shown as 2:01, and an empty History shows 0:00.
    // Only a real playlist of two or more songs adds the drag hint. Favourites hold the same two
    // songs but get neither the hint nor the more button.
    const std::vector<Case> cases {
        { PlaylistsPage::favouritesId, "Favourites", "2 songs  \xc2\xb7  2:01", false },
        { PlaylistsPage::historyId, "History", "0 songs  \xc2\xb7  0:00", false },
        { one, "One", "1 song  \xc2\xb7  1:01", true },
        { two, "Two", "2 songs  \xc2\xb7  2:01  \xc2\xb7  drag to reorder", true },
    };
    for (const auto& c : cases)
    {
        auto page = playlistPage (c.id);
        EXPECT_EQ (page->name(), c.name);
        EXPECT_EQ (page->subtitle(), juce::String::fromUTF8 (c.subtitle.c_str())) << c.name;
        EXPECT_EQ (page->moreButton().isVisible(), c.more) << c.name;
    }

    // Favourites do not reorder by drag: a drop changes nothing.
    auto favourites = playlistPage (PlaylistsPage::favouritesId);
    juce::SparseSet<int> first;
    first.addRange ({ 0, 1 });
    auto& table = favourites->table();
    // Starts a drag of row 0, and dropAt(2) drops it past the last of the two rows, which for
    // Favourites must leave a before b.
    table.getDragSourceDescription (first);
    table.dropAt (2);
    EXPECT_EQ (Library::idsOf (table.songs()), (std::vector<juce::int64> { a, b }));
}

TEST_F (PlaylistPagesTest, DraggingRowsReordersThePlaylistAndThePageFollows)
{
    const auto a = song ("/m/a.flac", "A");
    const auto b = song ("/m/b.flac", "B");
    const auto c = song ("/m/c.flac", "C");
    start();
    const auto id = player->library().createPlaylist ("Mix");
    player->library().addToPlaylist (id, { a, b, c });
    auto page = playlistPage (id);

    juce::SparseSet<int> first;
    first.addRange ({ 0, 1 });
    page->table().getDragSourceDescription (first);
    // Dropping row 0 at index 3, after the last of three rows, moves a to the end. Both the stored
    // playlist and the page's table must show b, c, a.
    page->table().dropAt (3);

    EXPECT_EQ (Library::idsOf (player->library().playlistSongs (id)), (std::vector<juce::int64> { b, c, a }));
    EXPECT_EQ (Library::idsOf (page->table().songs()), (std::vector<juce::int64> { b, c, a }));
}

TEST_F (PlaylistPagesTest, ExportThenImportThroughThePagesGivesTheSamePlaylist)
{
    const auto songs = music().getChildFile ("sub");
    // A duration of 187.9 s appears as 187 in the EXTINF line below, so it is truncated, not
    // rounded. The empty artist is what yields "Unknown artist".
    const auto a = song (songs.getChildFile ("a.flac").getFullPathName(), "First", "", 187.9);
    const auto b = song (songs.getChildFile (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9.flac")).getFullPathName(),
                         juce::String::fromUTF8 ("\xc3\x89t\xc3\xa9"), "Somebody", 60.0);
    start();
    const auto id = player->library().createPlaylist ("Road / trip");
    // A song may appear twice, and the round trip must keep both copies in order.
    player->library().addToPlaylist (id, { b, a, b });

    auto page = playlistPage (id);
    // createLegalFileName turns the slash in the playlist name into something a file name can
    // hold.
    EXPECT_EQ (page->suggestedExportFile().getFileName(), juce::File::createLegalFileName ("Road / trip") + ".m3u8");
    const auto file = temp.file ("exported.m3u8");
    ASSERT_TRUE (page->exportTo (file));
    // A song without an artist is written as by "Unknown artist".
    EXPECT_TRUE (lines (file).contains ("#EXTINF:187,Unknown artist - First\n")) << lines (file);

    PlaylistsPage playlists (*player, navigator);
    playlists.importFrom (file);
    ASSERT_EQ (navigator.routes.size(), 1u);
    const auto imported = navigator.routes.back().id;
    EXPECT_EQ (navigator.routes.back().page, PageId::playlist);
    // Import creates a new playlist, and its id comes only from the route it navigates to.
    EXPECT_NE (imported, id);
    EXPECT_EQ (Library::idsOf (player->library().playlistSongs (imported)), (std::vector<juce::int64> { b, a, b }));

    // A chosen file that is not there is ignored.
    playlists.importFrom (temp.file ("gone.m3u"));
    EXPECT_EQ (navigator.routes.size(), 1u);
}

TEST_F (PlaylistPagesTest, ImportReadsRelativeEntriesFromTheFilesFolderInFileOrder)
{
    const auto inSub = song (music().getChildFile ("sub/one.flac").getFullPathName(), "One");
    const auto absolute = song ("/elsewhere/two.flac", "Two");
    song ("/elsewhere/three.flac", "Three");
    start();

    const auto m3u = music().getChildFile ("list.m3u");
    // Header, comment, blank and whitespace-only lines and CR line ends must all be skipped. An
    // absolute path matches its row. "sub/one.flac" is resolved against the m3u's own folder.
    // "/elsewhere/TWO.flac" matches no row, because matching is case-sensitive. "missing.flac" has
    // no row. That leaves two then one, and "Three" is never listed.
    ASSERT_TRUE (m3u.replaceWithText ("#EXTM3U\r\n# a comment\n\n   \n/elsewhere/two.flac\nsub/one.flac\n/elsewhere/TWO.flac\nmissing.flac\n"));
    // The program's own working folder must not matter.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // With the working folder set to the temp root, resolving against it would give
    // temp/sub/one.flac, which has no row. It is restored before any ASSERT, so a failure cannot
    // leave it changed.
    temp.file ("").setAsCurrentWorkingDirectory();

    PlaylistsPage page (*player, navigator);
    page.importFrom (m3u);
    previous.setAsCurrentWorkingDirectory();

    ASSERT_EQ (navigator.routes.size(), 1u);
    EXPECT_EQ (Library::idsOf (player->library().playlistSongs (navigator.routes[0].id)),
               (std::vector<juce::int64> { absolute, inSub }));
}

TEST_F (PlaylistPagesTest, RenameIgnoresABlankNameAndDeleteLeavesForThePlaylistsPage)
{
    const auto a = song ("/m/a.flac", "A");
    start();
    const auto id = player->library().createPlaylist ("Old");
    player->library().addToPlaylist (id, { a });
    auto page = playlistPage (id);

    // Finds a menu action by its text. An unknown text gives an empty std::function, which throws
    // std::bad_function_call when called.
    auto menuItem = [&] (const juce::String& text) {
        const auto menu = page->moreMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return it.getItem().action;
        return std::function<void()>();
    };

    // A name of only spaces is ignored and keeps "Old". Other names are trimmed, so "  New name "
    // becomes "New name".
    for (const auto& [typed, expected] : { std::pair<juce::String, juce::String> { "   ", "Old" }, { "  New name ", "New name" } })
    {
        menuItem ("Rename...")();
        auto* prompt = test::openAlert();
        ASSERT_NE (prompt, nullptr);
        ASSERT_NE (prompt->getTextEditor ("text"), nullptr);
        // The prompt starts filled with the current name, which on the second pass is still "Old".
        EXPECT_EQ (prompt->getTextEditorContents ("text"), page->name());
        prompt->getTextEditor ("text")->setText (typed);
        test::pressAlertButton (*prompt, "OK");
        EXPECT_EQ (page->name(), expected);
    }

    menuItem ("Delete playlist")();
    auto* confirm = test::openAlert();
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (PlaylistActions::deleteMessage ("New name"), "Delete \"New name\"? The songs stay in your library.");
    EXPECT_EQ (confirm->getName(), "Delete playlist");
    test::pressAlertButton (*confirm, "Delete");
    // Deleting removes the playlist only. The song stays in the library, and the page routes back
    // to the playlists page.
    EXPECT_TRUE (player->library().playlists().empty());
    EXPECT_TRUE (player->library().contains (a));
    ASSERT_FALSE (navigator.routes.empty());
    EXPECT_EQ (navigator.routes.back(), Route (PageId::playlists));
}
} // namespace
} // namespace zelvo

/*
 * Tests SongTable in its library, album, playlist and queue modes against the shared player window
 * fixture, with a real player and database behind it. Each test adds songs, calls start(), builds
 * a table with makeTable and then calls the table's handlers directly with synthetic mouse events
 * instead of moving the pointer. Context menus are never shown for real: entries and describe
 * flatten a built PopupMenu, and the copied item actions are run by hand. Dialogs are found with
 * openAlert and answered with pressButton, and navigation is checked through the recording
 * navigator's routes.
 */
#include "AlertWindows.h"
#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "Rendering.h"
#include "ui/Navigator.h"
#include "ui/SongTable.h"

namespace zelvo
{
namespace
{
// Fixture holding the recording navigator that every table is built with, plus helpers that turn
// menus into searchable lists and build mouse events.
class SongTableTest : public test::PlayerWindowTest
{
protected:
    // The player must exist, so call this after start(). The default width of 1000 is above the
    // 720-pixel threshold and gives the wide layout; tests pass 700 to get the narrow one.
    std::unique_ptr<SongTable> makeTable (SongTable::Mode mode, int width = 1000)
    {
        auto table = std::make_unique<SongTable> (*player, navigator, mode);
        table->setSize (width, 600);
        return table;
    }

    // Writes straight into the database rather than through the library, and every test here does
    // so before start().
    juce::int64 addRow (const test::SongRow& row) { return test::insertSong (*db, row); }

    // The event and originator component are both c, so the position is in c's own coordinates.
    // The mouse-down position and time equal the current ones, so the event never reads as a drag;
    // pass clicks = 2 for a double-click.
    static juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return { source, at.toFloat(), mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                 juce::Time::getCurrentTime(), at.toFloat(), juce::Time::getCurrentTime(), clicks, false };
    }

    // The popup-menu flag is set together with the right button, so the event counts as a
    // popup-menu click and not only as a right press.
    static juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier); }
    static juce::ModifierKeys leftButton() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }

    // A copy of one leaf item; because the action is copied, it can still be run after the menu
    // and even the table are gone, which the last test relies on.
    struct MenuEntry
    {
        juce::String text;
        bool enabled;
        std::function<void()> action;
    };

    /** Every item of the menu and its submenus, in order. */
    static std::vector<MenuEntry> entries (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> found;
        // The true argument makes the iterator descend into submenus. Separators and submenu
        // headers are skipped, so "Add to playlist" itself is absent while the items inside it,
        // such as "New playlist...", are present.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (! item.isSeparator && item.subMenu == nullptr)
                found.push_back ({ item.text, item.isEnabled, item.action });
        }
        return found;
    }

    /** The menu's top level as text: separators as "---", a submenu with ">",
        a disabled item with " (off)". */
    static juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        // No recursion here, so only top-level items appear and submenus show up as their header
        // text plus " >".
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.add (item.isSeparator ? juce::String ("---")
                                        : item.text + (item.subMenu != nullptr ? " >" : "") + (item.isEnabled ? "" : " (off)"));
        }
        return lines;
    }

    // Returns the first item with exactly this text, or nullptr; callers that use ->action or
    // ->enabled without checking assume the item exists.
    static const MenuEntry* find (const std::vector<MenuEntry>& all, const juce::String& text)
    {
        for (const auto& e : all)
            if (e.text == text)
                return &e;
        return nullptr;
    }

    static juce::AlertWindow* openAlert (int timeoutMs = 5000) { return test::openAlert (timeoutMs); }

    static void pressButton (juce::AlertWindow& alert, const juce::String& label) { test::pressAlertButton (alert, label); }

    // Runs the base setup first so the player window fixture exists before the navigator is
    // configured.
    void SetUp() override
    {
        PlayerWindowTest::SetUp();
        // Marks the song-info page as missing, which is why the "Info" item is expected disabled
        // in every menu.
        navigator.missing = { PageId::songInfo };
    }

    // Records each route asked for, so tests can compare routes.back() after a menu action.
    test::RecordingNavigator navigator;
};

// Checks the layout on both sides of the width threshold and then the exact wide widths.
TEST_F (SongTableTest, ANarrowTableDropsAlbumYearAndBitrateBelow720Pixels)
{
    // 719 and 720 straddle the threshold: one pixel below it, the album, year and bitrate columns
    // collapse to zero width.
    for (const auto& [width, wide] : { std::pair<int, bool> { 719, false }, { 720, true } })
    {
        const auto layout = SongTableLayout::forBounds ({ 0, 0, width, 52 });
        EXPECT_EQ (layout.wide, wide) << width;
        for (const auto column : { SongTableLayout::album, SongTableLayout::year, SongTableLayout::bitrate })
            EXPECT_EQ (layout[column].getWidth() > 0, wide) << width << " column " << column;

        // These positions hold in both layouts: a 12-pixel margin, a 44-pixel cover, title
        // starting at 12 + 44 + 12 = 68, and a 56-pixel length column against the right margin.
        EXPECT_EQ (layout[SongTableLayout::cover], juce::Rectangle<int> (12, 0, 44, 52));
        EXPECT_EQ (layout[SongTableLayout::length], juce::Rectangle<int> (width - 12 - 56, 0, 56, 52));
        EXPECT_EQ (layout[SongTableLayout::favourite].getRight(), width - 12 - 56);
        EXPECT_EQ (layout[SongTableLayout::title].getX(), 68);
        // The wide layout puts 128 more pixels between the key column and the right edge than the
        // narrow one.
        EXPECT_EQ (layout[SongTableLayout::key].getRight(), wide ? width - 12 - 92 - 128 : width - 12 - 92);
    }

    // Wide: title 0.42 of the text space, artist three fifths of the rest.
    const auto wide = SongTableLayout::forBounds ({ 0, 0, 1000, 52 });
    // The width left for text columns after the margins, gaps and fixed columns.
    const auto textSpace = 1000 - 12 - 44 - 12 - 56 - 36 - 72 - 56 - 48 - 48 - 8 - 12; // 596
    // For 1000 pixels: 0.42 × 596 = 250.32, rounded to 250.
    EXPECT_EQ (wide[SongTableLayout::title].getWidth(), juce::roundToInt (textSpace * 0.42));
    // The artist gets three fifths of what remains after the title and an 8-pixel gap: (596 − 250
    // − 8) × 3 / 5 = 1014 / 5 = 202 with integer division.
    EXPECT_EQ (wide[SongTableLayout::artist].getWidth(), (textSpace - wide[SongTableLayout::title].getWidth() - 8) * 3 / 5);
    EXPECT_EQ (wide[SongTableLayout::album].getRight(), wide[SongTableLayout::bpm].getX() - 8);
}

// Clicks on header columns, in the header band, must request sorts that toggle direction per
// column.
TEST_F (SongTableTest, HeaderClicksSortAndYearCyclesBetween17And16)
{
    start();
    auto table = makeTable (SongTable::Mode::library);
    std::vector<SongSort> asked;
    table->setOnSortChange ([&] (SongSort s) { asked.push_back (s); });
    // The header appears only once a sort callback is set; the queue table below shows the 0 case.
    ASSERT_EQ (table->headerHeight(), 28);

    auto clickOn = [&] (SongTableLayout::Column column) {
        // The header spans the table's width, so the column centre is shifted by the list box's x;
        // y = 14 is the middle of the 28-pixel header.
        const auto x = table->listBox().getX() + table->rowLayout()[column].getCentreX();
        table->mouseUp (mouseAt (*table, { x, 14 }, leftButton()));
    };

    // Three clicks on Year give ascending, descending, ascending; a click on another column starts
    // that column ascending.
    for (int i = 0; i < 3; ++i)
        clickOn (SongTableLayout::year);
    clickOn (SongTableLayout::title);
    clickOn (SongTableLayout::title);

    const std::vector<SongSort> expected { SongSort::yearAscending, SongSort::yearDescending, SongSort::yearAscending,
                                           SongSort::titleAscending, SongSort::titleDescending };
    EXPECT_EQ (asked, expected);
    // sort() reports the current sort as an int, so the enum is cast to compare.
    EXPECT_EQ (table->sort(), (int) SongSort::titleDescending);

    // A narrow table has no Year entry: a click where it would be sorts by whatever is there.
    auto narrow = makeTable (SongTable::Mode::library, 700);
    narrow->setOnSortChange ([&] (SongSort s) { asked.push_back (s); });
    const auto before = asked.size();
    ASSERT_FALSE (narrow->rowLayout().wide);
    // The favourite and cover columns are not sortable: clicks at their centres must add nothing
    // to asked.
    for (const auto column : { SongTableLayout::favourite, SongTableLayout::cover })
        narrow->mouseUp (mouseAt (*narrow, { narrow->rowLayout()[column].getCentreX(), 14 }, leftButton()));
    EXPECT_EQ (asked.size(), before);

    // Without a sort callback there is no header.
    auto plain = makeTable (SongTable::Mode::queue);
    // A table without a sort callback gives the list box the whole height from y = 0.
    EXPECT_EQ (plain->headerHeight(), 0);
    EXPECT_EQ (plain->listBox().getY(), 0);
}

/** The colour of the strongest ink in the area, drawn over the row's card. */
juce::Colour inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour card)
{
    juce::Colour strongest = card;
    int best = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto distance = std::abs (c.getRed() - card.getRed()) + std::abs (c.getGreen() - card.getGreen()) + std::abs (c.getBlue() - card.getBlue());
            if (distance > best)
            {
                best = distance;
                strongest = c;
            }
        }
    return strongest;
}

// The bare song has no year, bitrate or analysis, while the full song has 1999, 320 kbps and 128
// BPM in A minor; both rows are checked in the dark and the light theme.
TEST_F (SongTableTest, MissingNumbersShowDashesInTheDimColourButTheYearStaysBright)
{
    const auto bare = addRow (test::SongRow ("/m/bare.flac").withTitle ("Bare"));
    auto full = test::SongRow ("/m/full.flac").withTitle ("Full").withYear (1999);
    full.bitrate = 320;
    const auto fullId = addRow (full);
    test::insertAnalysis (*db, fullId, 128.0, "A", "minor");
    start();

    for (const bool dark : { true, false })
    {
        theme().setDark (dark);
        auto table = makeTable (SongTable::Mode::library);
        // Row 0 is the bare song and row 1 the full song.
        table->setSongs ({ *player->library().songById (bare), *player->library().songById (fullId) });
        const auto layout = table->rowLayout();
        const auto width = table->listBox().getVisibleRowWidth();

        // Four times larger, so that thin dashes have pixels of their full colour.
        constexpr int scale = 4;
        // Each column's 52-pixel cell is trimmed by 12 pixels at top and bottom, leaving the
        // middle 28 pixels where the text sits, and the result is scaled to the image.
        auto area = [&] (SongTableLayout::Column column) { return (layout[column].withTrimmedTop (12).withTrimmedBottom (12)) * scale; };

        for (int row = 0; row < 2; ++row)
        {
            // The row is painted unselected into an image four times larger through a scale
            // transform, so the thin dash strokes cover whole pixels.
            const auto image = test::render (width * scale, 52 * scale, [&] (juce::Graphics& g) {
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                table->paintListBoxItem (row, g, width, 52, false);
            });
            // (8, 26) lies left of the cover, which starts at x = 12, so it samples the row's
            // background card.
            const auto card = image.getPixelAt (8 * scale, 26 * scale);
            ASSERT_TRUE (test::near (card, palette().field)) << test::hex (card);

            // Present values are drawn as text at 85% opacity over the card; a missing value in
            // row 0 must be drawn in the dim text colour instead, within a tolerance of 12.
            const auto present = card.overlaidWith (palette().text.withAlpha (0.85f));
            const auto missing = row == 0 ? palette().textDim : present;
            for (const auto column : { SongTableLayout::bpm, SongTableLayout::key, SongTableLayout::bitrate })
                EXPECT_TRUE (test::near (inkIn (image, area (column), card), missing, 12))
                    << "row " << row << " column " << column << " " << test::hex (inkIn (image, area (column), card)) << " dark " << dark;
            // The year column must show the present colour in both rows, even in row 0, whose song
            // has no year.
            EXPECT_TRUE (test::near (inkIn (image, area (SongTableLayout::year), card), present, 12)) << "year, row " << row;
        }
    }
}

// Right-clicking inside the current selection keeps the whole group, while right-clicking outside
// it selects that row alone; items that need a single song are disabled for a group.
TEST_F (SongTableTest, RightClickSelectsAnUnselectedRowAloneAndKeepsASelectedGroup)
{
    std::vector<juce::int64> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back (addRow (test::SongRow ("/m/" + juce::String (i) + ".flac").withTitle ("Song " + juce::String (i)).withArtist ("Artist")));
    start();
    auto table = makeTable (SongTable::Mode::library);
    table->setSongs (player->library().allSongs());

    juce::SparseSet<int> group;
    // The range is half-open, so rows 1, 2 and 3 are selected.
    group.addRange ({ 1, 4 });
    table->listBox().setSelectedRows (group);

    // A selected row keeps the group; the menu names its size.
    table->listBoxItemClicked (2, mouseAt (*table, { 300, 20 }, rightButton()));
    EXPECT_EQ (table->selectedSongIds(), (std::vector<juce::int64> { ids[1], ids[2], ids[3] }));
    auto items = entries (table->menuFor (2));
    EXPECT_NE (find (items, "Remove 3 songs from library..."), nullptr);
    EXPECT_NE (find (items, "Set cover image for 3 songs..."), nullptr);
    ASSERT_NE (find (items, "Show in file manager"), nullptr);
    EXPECT_FALSE (find (items, "Show in file manager")->enabled);
    EXPECT_FALSE (find (items, "Go to artist")->enabled);
    // Closes any menu the right-click may have opened, so it does not stay around for the next
    // step.
    juce::PopupMenu::dismissAllActiveMenus();

    // An unselected row becomes the only one.
    table->listBoxItemClicked (4, mouseAt (*table, { 300, 20 }, rightButton()));
    EXPECT_EQ (table->selectedSongIds(), (std::vector<juce::int64> { ids[4] }));
    items = entries (table->menuFor (4));
    EXPECT_NE (find (items, "Remove from library..."), nullptr);
    EXPECT_NE (find (items, "Set cover image..."), nullptr);
    EXPECT_TRUE (find (items, "Show in file manager")->enabled);
    EXPECT_TRUE (find (items, "Go to artist")->enabled);
    // Pages and dialogs that are not there yet are offered disabled.
    for (const auto* later : { "Info", "Edit song tags", "Find cover online..." })
        EXPECT_FALSE (find (items, later)->enabled) << later;
    juce::PopupMenu::dismissAllActiveMenus();

    // The action copied into items still runs after the menus are dismissed, and routes to the
    // artist page by the song's artist name.
    find (items, "Go to artist")->action();
    ASSERT_EQ (navigator.routes.size(), 1u);
    EXPECT_EQ (navigator.routes.back(), Route (PageId::artist, "Artist"));
}

TEST_F (SongTableTest, MenuItemsQueueAndMarkFavourites)
{
    const auto a = addRow (test::SongRow ("/m/a.flac").withTitle ("A"));
    const auto b = addRow (test::SongRow ("/m/b.flac").withTitle ("B"));
    start();
    auto table = makeTable (SongTable::Mode::library);
    table->setSongs (player->library().allSongs());
    table->listBox().selectRow (0);
    // deselectOthersFirst is false, so row 0 stays selected and both songs are acted on.
    table->listBox().selectRow (1, false, false);

    auto items = entries (table->menuFor (0));
    find (items, "Add to queue")->action();
    EXPECT_EQ (player->queue().items(), (std::vector<juce::int64> { a, b }));

    find (items, "Add to favourites")->action();
    EXPECT_TRUE (player->library().songById (a)->isFavourite);
    EXPECT_TRUE (player->library().songById (b)->isFavourite);
    // The menu is rebuilt because the favourite item's text depends on the songs' current state.
    items = entries (table->menuFor (0));
    ASSERT_NE (find (items, "Remove from favourites"), nullptr);
    find (items, "Remove from favourites")->action();
    EXPECT_FALSE (player->library().songById (a)->isFavourite);

    // A click in the favourite column flips that song alone.
    const auto x = table->rowLayout()[SongTableLayout::favourite].getCentreX();
    table->listBoxItemClicked (1, mouseAt (table->listBox(), { x, 60 }, leftButton()));
    EXPECT_TRUE (player->library().songById (b)->isFavourite);
    EXPECT_TRUE (table->songs()[1].isFavourite);
}

// The queue holds A, B, A with the last entry current.
TEST_F (SongTableTest, TheQueueMarksOnlyItsCurrentEntryOfARepeatedSong)
{
    const auto a = addSong ("Again", "Artist");
    const auto b = addSong ("Between", "Artist");
    start().playSongs ({ a, b, a }, 2, false);
    ASSERT_EQ (player->queue().currentIndex(), 2);

    auto queue = makeTable (SongTable::Mode::queue);
    std::vector<Song> rows;
    for (const auto id : player->queue().items())
        rows.push_back (*player->library().songById (id));
    queue->setSongs (rows);
    // In queue mode "current" is decided by queue position, so only the second A is marked.
    EXPECT_FALSE (queue->isCurrent (0));
    EXPECT_FALSE (queue->isCurrent (1));
    EXPECT_TRUE (queue->isCurrent (2));

    // A library list marks every row of the song.
    auto list = makeTable (SongTable::Mode::library);
    list->setSongs (rows);
    // In library mode it is decided by song id, so both rows holding A are marked.
    EXPECT_TRUE (list->isCurrent (0));
    EXPECT_TRUE (list->isCurrent (2));

    // Playing a queue row plays that entry of the queue.
    queue->playRow (0);
    // Playing row 0 selects queue entry 0 rather than some other entry that holds the same song.
    EXPECT_EQ (player->queue().currentIndex(), 0);
}

// dropAt takes an insertion position between rows, from 0 to the row count. Dropping a row just
// above or just below itself leaves the order unchanged.
TEST_F (SongTableTest, DroppingARowOnItsOwnPlaceChangesNothingAndElsewhereMovesIt)
{
    const auto a = addSong ("A", "X");
    const auto b = addSong ("B", "X");
    const auto c = addSong ("C", "X");
    start().playSongs ({ a, b, c }, 0, false);
    auto table = makeTable (SongTable::Mode::queue);
    int changes = 0;
    table->onChange = [&] { ++changes; };
    auto fill = [&] {
        std::vector<Song> rows;
        for (const auto id : player->queue().items())
            rows.push_back (*player->library().songById (id));
        table->setSongs (rows);
    };
    fill();

    struct Case
    {
        int from, to;
        std::vector<juce::int64> after;
    };
    const Case cases[] = {
        { 1, 1, { a, b, c } }, // onto itself
        { 1, 2, { a, b, c } }, // just below itself
        { 0, 3, { b, c, a } }, // to the end
        { 2, 0, { a, b, c } }, // back to the top
    };
    int expectedChanges = 0;
    for (const auto& k : cases)
    {
        juce::SparseSet<int> dragged;
        dragged.addRange ({ k.from, k.from + 1 });
        // The drag description is asked for the dragged row before each drop, as a real drag would
        // do.
        EXPECT_EQ (table->getDragSourceDescription (dragged).toString(), "zelvo-rows");
        table->dropAt (k.to);
        EXPECT_EQ (player->queue().items(), k.after) << k.from << " -> " << k.to;
        // A move that restores the starting order still counts as a change, so of the four cases
        // only the last two call onChange.
        if (k.after != std::vector<juce::int64> { a, b, c } || k.from == 2)
            ++expectedChanges;
        fill();
    }
    EXPECT_EQ (changes, expectedChanges);

    // A library list starts no drag.
    auto list = makeTable (SongTable::Mode::library);
    juce::SparseSet<int> one;
    one.addRange ({ 0, 1 });
    // A library table returns a void description, so no drag can start from it.
    EXPECT_TRUE (list->getDragSourceDescription (one).isVoid());
}

TEST_F (SongTableTest, DeleteAsksInALibraryListAndRemovesAtOnceFromAPlaylist)
{
    const auto a = addRow (test::SongRow ("/m/a.flac").withTitle ("Alpha"));
    const auto b = addRow (test::SongRow ("/m/b.flac").withTitle ("Beta"));
    start();
    const auto playlist = player->library().createPlaylist ("Mix");
    // The playlist holds A, B, A.
    player->library().addToPlaylist (playlist, { a, b, a });

    auto inPlaylist = makeTable (SongTable::Mode::playlist);
    inPlaylist->setPlaylistId (playlist);
    inPlaylist->setSongs (player->library().playlistSongs (playlist));
    juce::SparseSet<int> rows;
    // Selects rows 1 and 2 of the three.
    rows.addRange ({ 1, 3 });
    inPlaylist->listBox().setSelectedRows (rows);
    // A playlist removes the selected entries at once, with no modal dialog; only the first A is
    // left and the selection is cleared.
    inPlaylist->deleteKeyPressed (2);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (Library::idsOf (player->library().playlistSongs (playlist)), (std::vector<juce::int64> { a }));
    EXPECT_EQ (inPlaylist->selectedSongIds().size(), 0u);

    auto library = makeTable (SongTable::Mode::library);
    library->setSongs (player->library().allSongs());
    library->listBox().selectRow (0);
    // The library asks first; Cancel keeps the song, and Remove deletes only the selected song, A.
    library->deleteKeyPressed (0);
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Remove from library");
    pressButton (*alert, "Cancel");
    EXPECT_TRUE (player->library().contains (a));

    library->deleteKeyPressed (0);
    alert = openAlert();
    ASSERT_NE (alert, nullptr);
    pressButton (*alert, "Remove");
    EXPECT_FALSE (player->library().contains (a));
    EXPECT_TRUE (player->library().contains (b));
}

TEST_F (SongTableTest, NewPlaylistFromTheMenuIgnoresABlankName)
{
    const auto a = addRow (test::SongRow ("/m/a.flac").withTitle ("Alpha"));
    start();
    auto table = makeTable (SongTable::Mode::library);
    table->setSongs (player->library().allSongs());
    table->listBox().selectRow (0);

    // The blank case runs first, so the playlist count goes from 0 to 1 only on the second pass;
    // the name is trimmed, and the playlist gets the selected song.
    for (const auto& [typed, created] : { std::pair<const char*, bool> { "   ", false }, { " Road trip ", true } })
    {
        find (entries (table->menuFor (0)), "New playlist...")->action();
        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        alert->getTextEditor ("text")->setText (typed);
        pressButton (*alert, "OK");

        const auto playlists = player->library().playlists();
        ASSERT_EQ (playlists.size(), created ? 1u : 0u) << typed;
        if (created)
        {
            EXPECT_EQ (playlists.front().name, "Road trip");
            EXPECT_EQ (Library::idsOf (player->library().playlistSongs (playlists.front().id)), std::vector<juce::int64> { a });
        }
    }

    // The menu now offers the playlist itself.
    EXPECT_NE (find (entries (table->menuFor (0)), "Road trip"), nullptr);
}

TEST_F (SongTableTest, NewRowsKeepTheSelectionBySongAndDoubleClickPlaysFromTheRow)
{
    const auto a = addSong ("A", "X");
    const auto b = addSong ("B", "X");
    const auto c = addSong ("C", "X");
    start();
    auto table = makeTable (SongTable::Mode::library);
    table->setSongs (player->library().allSongs());
    // Row 1 holds B.
    table->listBox().selectRow (1);

    auto reversed = player->library().allSongs();
    std::reverse (reversed.begin(), reversed.end());
    // The selection follows the song and not the row index: in C, B, A, song B is still the one
    // selected.
    table->setSongs (reversed);
    EXPECT_EQ (table->selectedSongIds(), std::vector<juce::int64> { b });
    EXPECT_TRUE (table->listBox().isRowSelected (1));

    // A double-click plays from that row and queues the whole list in its shown order, starting
    // with C.
    table->listBoxItemDoubleClicked (0, mouseAt (table->listBox(), { 300, 20 }, leftButton(), 2));
    EXPECT_EQ (player->currentSongId(), c);
    EXPECT_EQ (player->queue().items(), (std::vector<juce::int64> { c, b, a }));

    // Return plays the row passed in, here row 2, which holds A.
    table->returnKeyPressed (2);
    EXPECT_EQ (player->currentSongId(), a);
}

// A file named like a JPEG but holding text must raise a "Set cover image" alert and leave the
// song without artwork and onChange uncalled.
TEST_F (SongTableTest, AFileThatIsNotAnImageIsRefusedWithoutTouchingTheSongs)
{
    const auto id = addSong ("Cover", "X");
    start();
    auto table = makeTable (SongTable::Mode::library);
    table->setSongs (player->library().allSongs());
    int changes = 0;
    table->onChange = [&] { ++changes; };

    const auto notImage = temp.file ("cover.jpg");
    notImage.replaceWithText ("not a picture");
    const auto before = juce::File (player->library().songById (id)->path).loadFileAsString();
    table->songActions().setCoverFromFile ({ id }, notImage);

    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Set cover image");
    pressButton (*alert, "OK");
    EXPECT_EQ (changes, 0);
    EXPECT_FALSE (player->library().songById (id)->hasArtwork);
}

TEST_F (SongTableTest, EachKindOfListGetsItsMenuInTheSameOrder)
{
    const auto a = addRow (test::SongRow ("/m/a.flac").withTitle ("A").withArtist ("Artist").withAlbum ("Album"));
    const auto b = addRow (test::SongRow ("/m/b.flac").withTitle ("B").withArtist ("Artist"));
    start().playSongs ({ a, b }, 0, false);
    const auto playlist = player->library().createPlaylist ("Mix");
    player->library().addToPlaylist (playlist, { a, b });

    // Every kind of list starts its menu with these items.
    const juce::StringArray head { "Play", "Play next", "Add to queue", "Add to favourites", "Add to playlist >" };
    // With one song selected, the single-song items are enabled, except those marked "(off)", and
    // the texts name no count.
    const juce::StringArray oneSong { "Remove from library...", "---", "Show in file manager", "Info (off)", "Go to artist",
                                      "Go to album", "Edit song tags (off)", "Find cover online... (off)",
                                      "Set cover image...", "Analyse BPM & key" };
    // With two songs selected, the counts appear in the texts and the items that need one song are
    // disabled.
    const juce::StringArray twoSongs { "Remove 2 songs from library...", "---", "Show in file manager (off)", "Info (off)",
                                       "Go to artist (off)", "Go to album (off)", "Edit tags of 2 songs... (off)",
                                       "Find cover online... (off)", "Set cover image for 2 songs...", "Analyse BPM & key" };
    struct Case
    {
        SongTable::Mode mode;
        juce::int64 playlistId;
        int selected;
        const char* own; // the item only this kind of list has
    };
    const Case cases[] = {
        { SongTable::Mode::library, 0, 1, nullptr },
        { SongTable::Mode::album, 0, 2, nullptr },
        { SongTable::Mode::playlist, playlist, 1, "Remove from playlist" },
        { SongTable::Mode::playlist, 0, 1, nullptr }, // a list shown as a playlist that is none
        { SongTable::Mode::queue, 0, 2, "Remove from queue" },
    };
    for (const auto& k : cases)
    {
        auto table = makeTable (k.mode);
        table->setPlaylistId (k.playlistId);
        table->setSongs (k.playlistId > 0 ? player->library().playlistSongs (k.playlistId) : player->library().allSongs());
        // The range is inclusive here, so selected = 2 selects rows 0 and 1.
        table->listBox().selectRangeOfRows (0, k.selected - 1);

        auto expected = head;
        if (k.own != nullptr)
            expected.add (k.own);
        expected.addArray (k.selected == 1 ? oneSong : twoSongs);
        EXPECT_EQ (describe (table->menuFor (0)), expected) << (int) k.mode << " " << k.playlistId << " " << k.selected;
    }

    // The playlists come after "New playlist..." and a separator.
    auto table = makeTable (SongTable::Mode::library);
    table->setSongs (player->library().allSongs());
    table->listBox().selectRow (0);
    // Keeps the last top-level submenu it finds; the only one here is "Add to playlist".
    auto playlistsItems = [&] {
        const auto menu = table->menuFor (0);
        juce::StringArray lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr)
                lines = describe (*it.getItem().subMenu);
        return lines;
    };
    EXPECT_EQ (playlistsItems(), (juce::StringArray { "New playlist...", "---", "Mix" }));
    player->library().deletePlaylist (playlist);
    // With no playlists left, the separator goes too and only "New playlist..." remains.
    EXPECT_EQ (playlistsItems(), juce::StringArray { "New playlist..." });
}

// Checks the album route and the queue actions, then that menu actions and a pending dialog do
// nothing once the table is destroyed.
TEST_F (SongTableTest, MenuItemsActOnTheirRowsAndDoNothingOnceTheListIsGone)
{
    const auto a = addRow (test::SongRow ("/m/a.flac").withTitle ("A").withArtist ("Solo").withAlbum ("Album"));
    const auto b = addRow (test::SongRow ("/m/b.flac").withTitle ("B").withArtist ("Band").withAlbumArtist ("Various").withAlbum ("Mixed"));
    const auto c = addRow (test::SongRow ("/m/c.flac").withTitle ("C"));
    start().playSongs ({ a, b, c }, 0, false);
    auto table = makeTable (SongTable::Mode::queue);
    auto fill = [&] {
        std::vector<Song> rows;
        for (const auto id : player->queue().items())
            rows.push_back (*player->library().songById (id));
        table->setSongs (rows);
    };
    fill();

    // The album's artist leads to the album; without one, the song's artist does.
    for (const auto& [row, album, artist] : { std::tuple<int, const char*, const char*> { 0, "Album", "Solo" }, { 1, "Mixed", "Various" } })
    {
        table->listBox().selectRow (row);
        find (entries (table->menuFor (row)), "Go to album")->action();
        EXPECT_EQ (navigator.routes.back(), Route (PageId::album, album, artist)) << row;
    }

    table->listBox().selectRow (2);
    find (entries (table->menuFor (2)), "Play")->action();
    EXPECT_EQ (player->queue().currentIndex(), 2);

    table->listBox().selectRow (0);
    table->listBox().selectRangeOfRows (0, 1);
    // Removes queue entries 0 and 1, leaving only C.
    find (entries (table->menuFor (0)), "Remove from queue")->action();
    EXPECT_EQ (player->queue().items(), std::vector<juce::int64> { c });
    fill();

    table->listBox().selectRow (0);
    const auto items = entries (table->menuFor (0));
    find (items, "Remove from library...")->action();
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Remove from library");

    // The page went away while its menu and question were still open.
    table.reset();
    find (items, "Play next")->action();
    find (items, "Add to favourites")->action();
    pressButton (*alert, "Remove");
    EXPECT_EQ (player->queue().items(), std::vector<juce::int64> { c });
    EXPECT_FALSE (player->library().songById (c)->isFavourite);
    EXPECT_TRUE (player->library().contains (c));
}
} // namespace
} // namespace zelvo

#include "DesktopSession.h"
#include "ThemedTest.h"
#include "library/Database.h"
#include "library/Statement.h"
#include "metadata/Tags.h"
#include "support/WavWriter.h"
#include "ui/CardGrid.h"
#include "ui/NavBar.h"
#include "ui/SongTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
using Window = test::XWindows::Window;

constexpr int navBarHeight = 56;
constexpr int headerHeight = 76;

/** The real program with a scanned folder of three tagged songs, driven
    with xdotool like a user at the keyboard and mouse. */
class PagesDesktop : public test::ThemedTest
{
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        ASSERT_TRUE (session.hasScreen()) << "Xvfb did not start";
        session.musicFolder().createDirectory();
        song ("blue-train", "Blue Train", "John Coltrane");
        song ("moments-notice", "Moment's Notice", "John Coltrane");
        song ("so-what", "So What", "Miles Davis");
        session.addMusicFolder();
        session.setSetting ("analysis.background", "0");
        session.setSetting ("lyrics.online", "0");
        session.setSetting ("covers.online", "0");
    }

    void song (const juce::String& name, const juce::String& title, const juce::String& artist)
    {
        juce::AudioBuffer<float> tone (2, 44100 * 3);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.1f * (float) std::sin (i * 0.05));
        const auto file = session.musicFolder().getChildFile (name + ".wav");
        ASSERT_TRUE (test::writeWavFile (file, tone, 44100.0));
        SongTags tags;
        tags.title = title;
        tags.artist = artist;
        tags.album = title + " sessions";
        ASSERT_TRUE (writeTags (file, tags));
        // Known to the library before the first scan, so that start pages
        // about a song have one.
        session.addSong (test::SongRow (file.getFullPathName()).withTitle (title).withArtist (artist).withAlbum (tags.album).withDuration (3.0));
    }

    std::unique_ptr<test::Subprocess> startOn (const char* page, bool dark = true)
    {
        session.setSetting ("ui.theme", dark ? "dark" : "light");
        auto program = session.start ({ { "ZELVO_START_PAGE", page } });
        window = session.waitForWindow();
        return program;
    }

    juce::Rectangle<int> bounds() { return session.x().bounds (window); }

    /** How many pixels of the screen area (window coordinates) stand out from
        the page background. */
    int ink (const juce::Image& screen, juce::Rectangle<int> area, bool dark)
    {
        theme().setDark (dark);
        const auto background = theme().palette().background;
        const auto origin = bounds().getPosition();
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = screen.getPixelAt (origin.x + x, origin.y + y);
                const auto d = std::abs (p.getRed() - background.getRed()) + std::abs (p.getGreen() - background.getGreen())
                             + std::abs (p.getBlue() - background.getBlue());
                count += d > 90 ? 1 : 0;
            }
        return count;
    }

    /** The table row's band in window coordinates, below `top` (page coordinates). */
    juce::Rectangle<int> row (int top, int index)
    {
        return { 20 + 60, navBarHeight + top + index * SongTable::rowHeight + 8, 300, SongTable::rowHeight - 16 };
    }

    /** The window that has the keyboard focus on the test screen. */
    Window focusedWindow()
    {
        juce::ChildProcess query;
        if (! query.start (juce::StringArray { "env", "DISPLAY=" + session.display(), "/usr/bin/xdotool", "getwindowfocus" }, juce::ChildProcess::wantStdOut))
            return 0;
        return (Window) query.readAllProcessOutput().trim().getLargeIntValue();
    }

    /** Gives the window the keyboard focus and waits until it has it. (With
        --sync, xdotool waits for a focus change that never comes when the
        window already has the focus.) */
    bool focus (Window target)
    {
        return session.waitFor ([&] {
            if (focusedWindow() == target)
                return true;
            session.xdotool ({ "windowfocus", std::to_string (target) });
            return false;
        }, 20000);
    }

    /** Types into the focused window. xdotool's exit status is not
        trusted here (it can report a failure after typing every key); what
        the typing did is checked on the screen. */
    bool type (const std::string& text)
    {
        if (! focus (window))
            return false;
        session.xdotool ({ "type", "--delay", "40", text });
        return true;
    }

    bool click (juce::Point<int> at, int button = 1)
    {
        const auto p = at + bounds().getPosition();
        return session.xdotool ({ "mousemove", "--sync", std::to_string (p.x), std::to_string (p.y) })
            && session.xdotool ({ "click", std::to_string (button) });
    }

    bool clickNavigation (PageId page)
    {
        const auto layout = NavBar::layoutFor (bounds().getWidth(), navBarHeight, false);
        for (size_t i = 0; i < NavBar::items().size(); ++i)
            if (NavBar::items()[i].page == page && ! layout.itemBounds[i].isEmpty())
                return click (layout.itemBounds[i].getCentre());
        return false;
    }

    /** Presses the keys one after the other ("ctrl+a BackSpace"). */
    bool key (const std::string& keys)
    {
        std::vector<std::string> arguments { "key", "--delay", "60" };
        for (const auto& k : juce::StringArray::fromTokens (keys, " ", ""))
            arguments.push_back (k.toStdString());
        return session.xdotool (arguments);
    }

    juce::String playlistOrder()
    {
        Database db (session.dataFolder().getChildFile ("library.db"));
        Statement q (db, "SELECT s.title FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id "
                         "JOIN playlists p ON p.id = ps.playlist_id WHERE p.name = 'Road' ORDER BY ps.position");
        juce::StringArray titles;
        while (q.step())
            titles.add (q.columnText (0));
        return titles.joinIntoString ("|");
    }

    test::DesktopSession session;
    Window window = 0;
};

TEST_F (PagesDesktop, TypingNarrowsTheTableAndShowsArtistCards)
{
    auto program = startOn ("search");
    ASSERT_NE (window, 0u);
    const auto cardsTop = navBarHeight + headerHeight;
    const auto tableWithCards = headerHeight + 226;

    ASSERT_TRUE (type ("coltrane"));
    const auto shown = session.waitFor ([&] {
        const auto screen = session.screenshot();
        return ink (screen, row (tableWithCards, 0), true) > 50 && ink (screen, row (tableWithCards, 1), true) > 50
            && ink (screen, row (tableWithCards, 2), true) == 0
            && ink (screen, { 40, cardsTop + 8, CardGrid::cellWidth, 152 }, true) > 500;
    }, 60000);
    session.screenshot ("pages-dark-search-typed");
    ASSERT_TRUE (shown) << "two rows and an artist card expected";

    ASSERT_TRUE (type (" notice"));
    ASSERT_TRUE (session.waitFor ([&] {
        const auto screen = session.screenshot();
        // No artist is called that: the cards go and the table moves up.
        return ink (screen, row (headerHeight, 0), true) > 50 && ink (screen, row (headerHeight, 1), true) == 0;
    }, 60000)) << "one row, no cards expected";
    EXPECT_TRUE (session.quit (*program));
}

TEST_F (PagesDesktop, APlaylistMadeFromTheTableMenuShowsAndReordersByDrag)
{
    auto program = startOn ("search");
    ASSERT_NE (window, 0u);
    const auto tableTop = headerHeight + 226;
    ASSERT_TRUE (type ("coltrane"));
    ASSERT_TRUE (session.waitFor ([&] { return ink (session.screenshot(), row (tableTop, 1), true) > 50; }, 60000));

    // Both rows, then the menu's Add to playlist > New playlist...
    ASSERT_TRUE (click ({ 400, navBarHeight + tableTop + 26 }));
    ASSERT_TRUE (key ("ctrl+a"));
    ASSERT_TRUE (click ({ 400, navBarHeight + tableTop + 26 }, 3));
    ASSERT_TRUE (session.waitFor ([&] { return session.x().mappedWindows().size() > 1; }, 20000));
    session.screenshot ("pages-dark-song-menu");
    // Up always lands on the last item, whatever the mouse highlighted; Down
    // wraps round to Play, four more reach Add to playlist, whose submenu
    // opens with New playlist... first.
    ASSERT_TRUE (key ("Up Down Down Down Down Down Right Return"));
    ASSERT_TRUE (session.waitFor ([&] { return ! session.x().windowsNamed ("New playlist").empty(); }, 20000));
    const auto prompt = session.x().windowsNamed ("New playlist").front();
    ASSERT_TRUE (focus (prompt));
    ASSERT_TRUE (session.xdotool ({ "type", "--delay", "40", "Road" }));
    session.screenshot ("pages-dark-new-playlist");
    ASSERT_TRUE (key ("Return"));
    ASSERT_TRUE (session.waitFor ([&] { return session.x().windowsNamed ("New playlist").empty(); }, 20000));

    // The Playlists page shows it after Favourites and History.
    EXPECT_TRUE (session.waitFor ([&] { return playlistOrder() == "Blue Train|Moment's Notice"; }, 20000)) << playlistOrder();
    ASSERT_TRUE (focus (window));
    ASSERT_TRUE (clickNavigation (PageId::playlists));
    const auto third = CardGrid::Layout::forWidth (bounds().getWidth()).cell (2);
    const auto cardArt = juce::Rectangle<int> (third.getX() + 8, navBarHeight + headerHeight + third.getY(), 152, 152);
    ASSERT_TRUE (session.waitFor ([&] { return ink (session.screenshot(), cardArt, true) > 1000; }, 60000));
    session.screenshot ("pages-dark-playlists");

    // Its page, and a drag of the first row below the second.
    ASSERT_TRUE (click (cardArt.getCentre().translated (0, -30)));
    const auto first = row (headerHeight, 0).getCentre();
    ASSERT_TRUE (session.waitFor ([&] { return ink (session.screenshot(), row (headerHeight, 1), true) > 50; }, 60000));
    session.screenshot ("pages-dark-playlist");
    const auto origin = bounds().getPosition();
    const auto from = origin + juce::Point<int> (400, first.y);
    // A drop inserts before the row under the mouse; below the last row it goes last.
    const auto to = origin + juce::Point<int> (400, navBarHeight + headerHeight + 2 * SongTable::rowHeight + 30);
    ASSERT_TRUE (session.xdotool ({ "mousemove", "--sync", std::to_string (from.x), std::to_string (from.y), "mousedown", "1" }));
    for (int step = 1; step <= 8; ++step)
        ASSERT_TRUE (session.xdotool ({ "mousemove", "--sync", std::to_string (from.x), std::to_string (from.y + (to.y - from.y) * step / 8) }));
    ASSERT_TRUE (session.xdotool ({ "mouseup", "1" }));
    EXPECT_TRUE (session.waitFor ([&] { return playlistOrder() == "Moment's Notice|Blue Train"; }, 20000)) << playlistOrder();
    EXPECT_TRUE (session.quit (*program));
}

TEST_F (PagesDesktop, ATitleChangedInTheTagEditorIsInTheFileAndTheTable)
{
    auto program = startOn ("tags");
    ASSERT_NE (window, 0u);
    Window editor = 0;
    ASSERT_TRUE (session.waitFor ([&] {
        const auto found = session.x().windowsNamed ("Edit song tags");
        editor = found.empty() ? 0 : found.front();
        return editor != 0;
    }, 60000));
    const auto box = session.x().bounds (editor);
    session.screenshot ("pages-dark-tag-editor");

    auto at = [&] (int x, int y) { return std::vector<std::string> { "mousemove", "--sync", std::to_string (box.getX() + x), std::to_string (box.getY() + y), "click", "1" }; };
    // The title field: right of the cover box and the labels.
    ASSERT_TRUE (session.xdotool (at (24 + 200 + 24 + 100 + 40, 24 + 17)));
    ASSERT_TRUE (key ("ctrl+a BackSpace"));
    ASSERT_TRUE (session.xdotool ({ "type", "--delay", "40", "Giant Steps" }));
    ASSERT_TRUE (session.xdotool (at (box.getWidth() - 24 - 40, box.getHeight() - 24 - 18)));
    ASSERT_TRUE (session.waitFor ([&] { return session.x().windowsNamed ("Edit song tags").empty(); }, 20000)) << "Save left the dialog open";

    // The song table finds the song by its new title.
    ASSERT_TRUE (focus (window));
    ASSERT_TRUE (clickNavigation (PageId::search));
    ASSERT_TRUE (type ("giant"));
    ASSERT_TRUE (session.waitFor ([&] { return ink (session.screenshot(), row (headerHeight, 0), true) > 50; }, 60000));
    EXPECT_TRUE (session.quit (*program));

    Database db (session.dataFolder().getChildFile ("library.db"));
    Statement q (db, "SELECT path FROM songs WHERE title = 'Giant Steps'");
    ASSERT_TRUE (q.step());
    juce::ChildProcess ffprobe;
    ASSERT_TRUE (ffprobe.start (juce::StringArray { "ffprobe", "-v", "error", "-show_entries", "format_tags=title",
                                                    "-of", "default=nw=1:nk=1", q.columnText (0) }, juce::ChildProcess::wantStdOut));
    EXPECT_EQ (ffprobe.readAllProcessOutput().trim(), "Giant Steps");
}

TEST_F (PagesDesktop, EveryPageOfTheseInBothThemes)
{
    for (const bool dark : { true, false })
    {
        const juce::String theme = dark ? "dark" : "light";
        for (const auto* page : { "info", "playlists", "search" })
        {
            SCOPED_TRACE (std::string (page) + " " + theme.toStdString());
            auto program = startOn (page, dark);
            ASSERT_NE (window, 0u);
            if (juce::String (page) == "search")
            {
                ASSERT_TRUE (type ("blue"));
            }
            // Something beyond the navigation bar is drawn: the cover, the cards or a found song.
            // "blue" finds Blue Train and no artist, so no cards stand above the table.
            const juce::Rectangle<int> probe = juce::String (page) == "search" ? row (headerHeight, 0)
                                               : juce::String (page) == "info" ? juce::Rectangle<int> (300, navBarHeight + 24, 600, 60)
                                                                                 : juce::Rectangle<int> (40, navBarHeight + headerHeight + 8, 152, 152);
            EXPECT_TRUE (session.waitFor ([&] { return ink (session.screenshot(), probe, dark) > 50; }, 60000));
            session.screenshot ("pages-" + theme + "-" + page);
            EXPECT_TRUE (session.quit (*program));
        }
    }
}
} // namespace
} // namespace zelvo

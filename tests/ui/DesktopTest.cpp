/*
 * End-to-end tests that start the real program on a DesktopSession's screen and check what it
 * draws, how its window behaves, and how it answers tray, close, key and mouse input. The fixture
 * fills in the library through the session before a start. differences then rebuilds the expected
 * navigation bar colours and page heading with the same layout and page classes the program uses,
 * and compares them with a screenshot of the window. expectShows repeats that comparison until it
 * passes or times out, and keeps the final screenshot as an artefact. Each test starts the
 * program, waits for its one window, acts through xdotool or X requests, and ends with quit or an
 * exit-code check.
 */
#include "DesktopSession.h"
#include "Rendering.h"
#include "StandInPortal.h"
#include "StandInTray.h"
#include "ThemedTest.h"
#include "support/PrivateSessionBus.h"
#include "ui/NavBar.h"
#include "ui/TitlePage.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using Window = test::XWindows::Window;

/** The real program on a screen of its own; what it shows is checked against
    the same drawing code run here. */
class Desktop : public test::ThemedTest
{
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        // A fatal failure in SetUp stops the test before its body runs, so a missing screen gives
        // one clear failure instead of many.
        ASSERT_TRUE (session.hasScreen()) << "Xvfb did not start";
    }

    /** A library with a music folder and three songs, two of them an album with a cover. */
    void populate()
    {
        // These rows go straight into the database before a start. The two Blue Train rows share
        // album and album artist; the Kind of Blue row has no album artist or artwork.
        session.addMusicFolder();
        session.addSong (test::SongRow ("/music/blue-train.flac").withTitle ("Blue Train").withArtist ("John Coltrane")
                             .withAlbum ("Blue Train").withAlbumArtist ("John Coltrane").withArtwork (1).withDuration (643));
        session.addSong (test::SongRow ("/music/moments-notice.flac").withTitle ("Moment's Notice").withArtist ("John Coltrane")
                             .withAlbum ("Blue Train").withAlbumArtist ("John Coltrane").withArtwork (1).withDuration (550));
        session.addSong (test::SongRow ("/music/so-what.flac").withTitle ("So What").withArtist ("Miles Davis")
                             .withAlbum ("Kind of Blue").withDuration (562));
    }

    /** Everything that differs from what the main window should show for
        the request in that theme; empty when the screen matches. */
    std::string differences (const juce::Image& screen, juce::Rectangle<int> window, const Route& route, bool dark)
    {
        // The result is a string, not a bool, so the final failure message can list every mismatch
        // found.
        if (! screen.isValid())
            return "no screenshot";

        // The shared theme is switched before its palette is read, because the expected colours
        // depend on dark or light.
        theme().setDark (dark);
        const auto& colours = theme().palette();
        std::string found;
        // Coordinates are relative to the window's top-left corner. For example, with the window
        // at (120, 70), pixel (0, 0) reads screen point (120, 70).
        auto pixel = [&] (int x, int y) { return screen.getPixelAt (window.getX() + x, window.getY() + y); };
        // Colours are compared through test::near with a tolerance of 4. Each mismatch is
        // appended, so one call reports all of them.
        auto check = [&] (const char* what, juce::Colour actual, juce::Colour expected) {
            if (! test::near (actual, expected, 4))
                found += std::string (what) + " is " + test::hex (actual) + " not " + test::hex (expected) + "; ";
        };

        check ("page background", pixel (window.getWidth() - 8, window.getHeight() - 8), colours.background);

        // 56 is the navigation bar height. The heading comparison below uses the same value: the
        // page is 56 shorter than the window, and its pixels are read 56 lower on screen.
        const auto layout = NavBar::layoutFor (window.getWidth(), 56, false);
        check ("navigation bar", pixel (layout.statusArea.getX() + 2, 4), colours.surface);

        // The item for the current page should be the surface colour overlaid with accent at 0.22
        // alpha in dark and 0.18 in light. Every other item should be plain surface.
        const auto highlighted = navigationItemFor (route.page);
        const auto& items = NavBar::items();
        for (size_t i = 0; i < items.size(); ++i)
        {
            const auto bounds = layout.itemBounds[i];
            // Items the layout leaves with empty bounds are not shown at this width, so they are
            // skipped.
            if (bounds.isEmpty())
                continue;
            const auto expected = items[i].page == highlighted
                                      ? colours.surface.overlaidWith (colours.accent.withAlpha (dark ? 0.22f : 0.18f))
                                      : colours.surface;
            check (items[i].label.toRawUTF8(), pixel (bounds.getX() + 5, bounds.getCentreY()), expected);
        }

        // Pages with content of their own are checked by the suites of
        // those pages; the rest still show only their heading.
        const PageId withContent[] = { PageId::home, PageId::search, PageId::songs, PageId::playlists, PageId::artists,
                                       PageId::albums, PageId::artist, PageId::album, PageId::playlist, PageId::songInfo };
        // For pages in this list only the background and the bar are checked here.
        if (std::find (std::begin (withContent), std::end (withContent), route.page) != std::end (withContent))
            return found;

        // The page's heading, drawn here by the same page class.
        TitlePage page (route.page);
        // The page is drawn off screen at the size it gets in the window, on the background
        // colour, to give the expected picture.
        page.setSize (window.getWidth(), window.getHeight() - 56);
        page.show (route);
        const auto expected = test::render (page.getWidth(), page.getHeight(), [&] (juce::Graphics& g) {
            g.fillAll (colours.background);
            page.paintEntireComponent (g, false);
        });

        // Only the title itself: pages with content put a subtitle and
        // controls beside it.
        const auto titleFont = theme().font (28.0f, FontWeight::Medium);
        // Artist and album pages that have a name show that name in place of the page title.
        const bool named = (route.page == PageId::artist || route.page == PageId::album) && route.name.isNotEmpty();
        const auto titleWidth = (int) std::ceil (titleFont.getStringWidthFloat (named ? route.name : pageTitle (route.page))) + 4;
        // Only a box at (32, 16) is compared: as wide as the title text plus 4, capped at the page
        // width minus 64, and 60 high. For example, a 200 px title gives a 204 × 60 box of 12240
        // pixels.
        const juce::Rectangle<int> title (32, 16, juce::jmin (titleWidth, page.getWidth() - 64), 60);
        int same = 0, inked = 0;
        for (int y = title.getY(); y < title.getBottom(); ++y)
            for (int x = title.getX(); x < title.getRight(); ++x)
            {
                const auto want = expected.getPixelAt (x, y);
                // inked counts expected pixels that differ from the background. Fewer than 100
                // means the reference drawing has no visible title to compare against.
                inked += want != colours.background ? 1 : 0;
                // The screen pixel uses a looser tolerance of 12, against 4 for the solid colours
                // above.
                same += test::near (pixel (x, y + 56), want, 12) ? 1 : 0;
            }
        if (inked < 100)
            found += "the expected heading has no ink; ";
        // Up to 20 differing pixels are allowed. With the 12240-pixel box, at least 12220 must
        // match.
        if (same < title.getWidth() * title.getHeight() - 20)
            found += "heading differs in " + std::to_string (title.getWidth() * title.getHeight() - same) + " pixels; ";
        return found;
    }

    /** Waits until the window shows the request, keeps the screenshot under
        the artefact name, and reports what still differs. */
    void expectShows (Window window, const Route& route, bool dark, const juce::String& artefact)
    {
        // The window is looked up afresh each time: the framework may replace
        // the one first mapped while it sets itself up.
        auto bounds = [&] {
            const auto shown = session.zelvoWindows();
            return session.x().bounds (shown.size() == 1 ? shown.front() : window);
        };
        std::string found;
        // Polls with throwaway screenshots for up to 60 s. One named screenshot is taken
        // afterwards and compared again, so the artefact and the reported differences come from
        // the same picture.
        session.waitFor ([&] {
            found = differences (session.screenshot(), bounds(), route, dark);
            return found.empty();
        }, 60000); // a loaded machine may take long to draw; a wrong page never matches
        found = differences (session.screenshot (artefact), bounds(), route, dark);
        EXPECT_EQ (found, "") << artefact;
    }

    bool closeUntil (Window window, const std::function<bool()>& done) { return session.closeUntil (window, done); }

    // The tests expect this window property to read "dark" or "light", matching the theme in use.
    std::optional<juce::String> titleBarVariant (Window window)
    {
        return session.x().textProperty (window, "_GTK_THEME_VARIANT");
    }

    bool quit (test::Subprocess& program) { return session.quit (program); }

    test::DesktopSession session;
};

// The expected place is the 1360 × 860 window centred on the 1600 × 1000 screen: (1600 − 1360) / 2
// = 120 and (1000 − 860) / 2 = 70.
TEST_F (Desktop, AnEmptyLibraryStartsOnSettingsInACentredWindow)
{
    auto program = session.start();
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);

    // The window is mapped before it is placed: wait for its place.
    EXPECT_TRUE (session.waitFor ([&] { return session.x().bounds (window) == juce::Rectangle<int> (120, 70, 1360, 860); }))
        << session.x().bounds (window).toString();
    expectShows (window, { PageId::settings }, true, "dark-empty-library");
    EXPECT_EQ (titleBarVariant (window), std::optional<juce::String> ("dark"));
    EXPECT_TRUE (quit (*program));
}

TEST_F (Desktop, ALibraryWithFoldersStartsOnHome)
{
    populate();
    auto program = session.start();
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);
    expectShows (window, { PageId::home }, true, "dark-home");
    EXPECT_TRUE (quit (*program));
}

TEST_F (Desktop, TheStartPageOpensEachNamedPage)
{
    populate();
    // The last case checks that a name the program does not know is expected to open home.
    const std::pair<const char*, Route> cases[] = {
        { "search", { PageId::search } },
        { "songs", { PageId::songs } },
        { "playlists", { PageId::playlists } },
        { "artists", { PageId::artists } },
        { "albums", { PageId::albums } },
        { "queue", { PageId::queue } },
        { "lyrics", { PageId::lyrics } },
        { "equaliser", { PageId::equaliser } },
        { "settings", { PageId::settings } },
        { "cd", { PageId::importCd } },
        { "info", { PageId::songInfo, {}, {}, 1 } },
        { "album", { PageId::album, "Blue Train", "John Coltrane" } },
        { "no-such-page", { PageId::home } },
    };

    // Each case starts a fresh program and quits it before the next one, so only one window is up
    // at a time. SCOPED_TRACE tags any failure with the case's name.
    for (const auto& [name, route] : cases)
    {
        SCOPED_TRACE (name);
        // This value replaces the empty ZELVO_START_PAGE default from environment().
        auto program = session.start ({ { "ZELVO_START_PAGE", name } });
        const auto window = session.waitForWindow();
        ASSERT_NE (window, 0u);
        expectShows (window, route, true, juce::String ("dark-") + name);
        EXPECT_TRUE (quit (*program));
    }
}

TEST_F (Desktop, TheLightThemeRendersEveryPage)
{
    populate();
    // The setting is written to the database before the start, so the program reads it at launch.
    session.setSetting ("ui.theme", "light");
    auto program = session.start();
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);
    expectShows (window, { PageId::home }, false, "light-home");
    EXPECT_EQ (titleBarVariant (window), std::optional<juce::String> ("light"));

    const auto bounds = session.x().bounds (window);
    const auto layout = NavBar::layoutFor (bounds.getWidth(), 56, false);
    for (size_t i = 0; i < NavBar::items().size(); ++i)
    {
        const auto& item = NavBar::items()[i];
        if (layout.itemBounds[i].isEmpty())
            continue;
        // Item bounds are relative to the window, so the window's position is added to get a
        // screen point for xdotool.
        const auto centre = layout.itemBounds[i].getCentre() + bounds.getPosition();
        ASSERT_TRUE (session.xdotool ({ "mousemove", std::to_string (centre.x), std::to_string (centre.y), "click", "1" }));
        // The artefact is named from the label in lower case with spaces turned into dashes.
        expectShows (window, { item.page }, false, "light-" + item.label.toLowerCase().replace (" ", "-"));
    }
    EXPECT_TRUE (quit (*program));
}

TEST_F (Desktop, TheSystemThemeFollowsTheDesktop)
{
    test::PrivateSessionBus bus;
    ASSERT_FALSE (bus.address().empty());
    test::StandInPortal portal (bus.address());
    // The test expects dark with scheme 1 and light with scheme 2.
    portal.scheme = 1;

    session.setSetting ("ui.theme", "system");
    // The private bus address replaces the unreachable default, so the program can reach the
    // portal.
    auto program = session.start ({ { "DBUS_SESSION_BUS_ADDRESS", bus.address() } });
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);
    expectShows (window, { PageId::settings }, true, "system-dark");
    EXPECT_EQ (titleBarVariant (window), std::optional<juce::String> ("dark"));

    // The desktop turns light; the program follows within a few seconds.
    portal.scheme = 2;
    expectShows (window, { PageId::settings }, false, "system-light");
    EXPECT_EQ (titleBarVariant (window), std::optional<juce::String> ("light"));
    EXPECT_TRUE (quit (*program));
}

TEST_F (Desktop, ClosingHidesTheWindowAndASecondStartBringsItBack)
{
    // With a tray running, the icon is expected to appear and closing is expected to hide the
    // window rather than quit.
    test::StandInTray tray (session.display());
    ASSERT_TRUE (tray.isRunning());

    auto program = session.start();
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (tray.waitForIcon (20000).has_value());

    EXPECT_TRUE (closeUntil (window, [&] { return ! session.x().isMapped (window); }));
    // Still running, in the tray.
    EXPECT_FALSE (session.waitFor ([&] { return ! program->isRunning(); }, 1000));

    // The second program is expected to exit with 0 on its own while the first stays running. The
    // first program's window is expected to be mapped again, with the same window id.
    auto second = session.start();
    EXPECT_EQ (second->waitForExit (20000), std::optional<int> (0));
    EXPECT_TRUE (session.waitFor ([&] { return session.x().isMapped (window); }));
    EXPECT_TRUE (program->isRunning());

    EXPECT_TRUE (quit (*program));
    // The saved bounds are read from the database only after quit, once the program has written
    // them.
    EXPECT_TRUE (session.setting ("window.bounds").isNotEmpty());
}

TEST_F (Desktop, WithoutATrayClosingQuitsInsteadOfHiding)
{
    auto program = session.start();
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);

    // Nothing could bring a hidden window back, so closing quits even though
    // hiding on close is on.
    EXPECT_TRUE (closeUntil (window, [&] { return ! program->isRunning(); }));
    // The program is expected to be gone by now, so waitForExit only collects the exit code.
    EXPECT_EQ (program->waitForExit (20000), std::optional<int> (0));
}

TEST_F (Desktop, TheTrayIconBringsTheWindowBackAndHasTheMenu)
{
    test::StandInTray tray (session.display());
    ASSERT_TRUE (tray.isRunning());

    auto program = session.start();
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);
    const auto iconWindow = tray.waitForIcon (20000);
    ASSERT_TRUE (iconWindow.has_value());

    EXPECT_TRUE (closeUntil (window, [&] { return ! session.x().isMapped (window); }));

    // Clicked wherever the icon is now.
    juce::Rectangle<int> icon;
    // The icon's bounds are read only after the window is hidden. More than 4 px each way means
    // the icon has been given a real size.
    EXPECT_TRUE (session.waitFor ([&] {
        icon = session.x().bounds (*iconWindow);
        return session.x().isMapped (*iconWindow) && icon.getWidth() > 4 && icon.getHeight() > 4;
    })) << icon.toString();
    const auto x = std::to_string (icon.getCentreX()), y = std::to_string (icon.getCentreY());
    ASSERT_TRUE (session.xdotool ({ "mousemove", x, y, "click", "1" }));
    EXPECT_TRUE (session.waitFor ([&] { return session.x().isMapped (window); }));

    // The right button opens the menu, a window of its own; its last item quits.
    const auto before = session.x().mappedWindows().size();
    // The pointer was not moved, so the right click lands on the icon. The menu shows up as one
    // more mapped window.
    ASSERT_TRUE (session.xdotool ({ "click", "3" })); // the pointer is still on the icon
    EXPECT_TRUE (session.waitFor ([&] { return session.x().mappedWindows().size() == before + 1; }));
    session.screenshot ("dark-tray-menu");
    // The program is expected to exit with 0 after Up and Return.
    ASSERT_TRUE (session.xdotool ({ "key", "Up", "Return" }));
    EXPECT_EQ (program->waitForExit (20000), std::optional<int> (0));
}

TEST_F (Desktop, NoTrayNoIcon)
{
    auto program = session.start();
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);
    // An icon window would float on the screen by itself.
    EXPECT_EQ (session.x().mappedWindows(), std::vector<Window> { window });
    EXPECT_TRUE (quit (*program));
}

TEST_F (Desktop, ClosingQuitsWhenHidingIsTurnedOff)
{
    // The setting is written before the start, so closing is expected to end the program.
    session.setSetting ("window.hideOnClose", "0");
    auto program = session.start();
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);

    EXPECT_TRUE (closeUntil (window, [&] { return ! program->isRunning(); }));
    // The program has already exited, so a short 1 s wait is enough.
    EXPECT_EQ (program->waitForExit (1000), std::optional<int> (0));
}

TEST_F (Desktop, TheWindowComesBackWhereItWas)
{
    auto program = session.start();
    auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);

    const auto id = std::to_string (window);
    // Without --sync: it fails when the server has already answered before
    // xdotool starts to watch; the bounds are waited for instead.
    const juce::Rectangle<int> placed (50, 40, 1100, 700);
    // Resizes and then moves. place is sent again inside the wait below until the window keeps the
    // rectangle.
    const auto place = [&]
    {
        return session.xdotool ({ "windowsize", id, "1100", "700" }) && session.xdotool ({ "windowmove", id, "50", "40" });
    };
    ASSERT_TRUE (place());
    // A program still placing its window as it starts may put it back once:
    // it is asked again until the window stays where it was put.
    EXPECT_TRUE (session.waitFor ([&]
    {
        if (session.x().bounds (window) == placed)
            return true;
        place();
        return false;
    })) << session.x().bounds (window).toString();
    EXPECT_TRUE (quit (*program));

    program = session.start();
    window = session.waitForWindow();
    ASSERT_NE (window, 0u);
    // After the restart the window is expected to come back at the same 50, 40, 1100 × 700 without
    // being placed again.
    EXPECT_TRUE (session.waitFor ([&] { return session.x().bounds (window) == placed; }))
        << session.x().bounds (window).toString();
    EXPECT_TRUE (quit (*program));
}

TEST_F (Desktop, ANarrowWindowShowsIconsWithTheirLabelsAsTooltips)
{
    auto program = session.start();
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);
    const auto id = std::to_string (window);
    ASSERT_TRUE (session.xdotool ({ "windowsize", id, "980", "620" }));
    // The resize is waited for before the layout is computed from the window's real width.
    EXPECT_TRUE (session.waitFor ([&] { return session.x().bounds (window).getWidth() == 980; }));

    const auto bounds = session.x().bounds (window);
    const auto layout = NavBar::layoutFor (bounds.getWidth(), 56, false);
    // At 980 px wide the layout must be compact for the tooltip part of this test to mean
    // anything.
    ASSERT_TRUE (layout.compact);
    expectShows (window, { PageId::settings }, true, "dark-compact");

    // Pointing at an item brings up its tooltip, a window of its own.
    const auto lyrics = layout.itemBounds[7].getCentre() + bounds.getPosition();
    // The item at index 7, whose centre is held in lyrics, is pointed at. Its tooltip is counted
    // as one more mapped window, waited for up to 10 s.
    const auto before = session.x().mappedWindows().size();
    ASSERT_TRUE (session.xdotool ({ "mousemove", std::to_string (lyrics.x), std::to_string (lyrics.y) }));
    EXPECT_TRUE (session.waitFor ([&] { return session.x().mappedWindows().size() == before + 1; }, 10000));
    session.screenshot ("dark-compact-tooltip");
    EXPECT_TRUE (quit (*program));
}

TEST_F (Desktop, TheMiniPlayerTakesTheWindowsPlaceAndGivesItBack)
{
    auto program = session.start ({ { "ZELVO_START_PAGE", "mini" } });

    // The start page posts the switch: the mini player comes, the main window goes.
    auto findWindows = [&] (Window& main, Window& mini) {
        // Windows are told apart by width: 1360 is the main window, 380 the mini player. Unmapped
        // windows are included, so the hidden main window is still found.
        main = mini = 0;
        for (const auto window : session.x().windowsNamed ("ZELVO", false))
        {
            const auto width = session.x().bounds (window).getWidth();
            if (width == 1360)
                main = window;
            else if (width == 380)
                mini = window;
        }
    };
    Window main = 0, mini = 0;
    EXPECT_TRUE (session.waitFor ([&] {
        findWindows (main, mini);
        return mini != 0 && session.zelvoWindows() == std::vector<Window> { mini };
    })) << session.zelvoWindows().size();
    ASSERT_NE (mini, 0u);
    ASSERT_NE (main, 0u);
    // 380 × 170 centred on (800, 500) gives a top-left of (610, 415). That is the same value
    // expected in mini.bounds at the end.
    EXPECT_EQ (session.x().bounds (mini), juce::Rectangle<int> (380, 170).withCentre ({ 800, 500 }));
    EXPECT_EQ (titleBarVariant (mini), std::optional<juce::String> ("dark"));
    session.screenshot ("dark-mini-player");

    // "Back to the full window", at the top right.
    const auto button = session.x().bounds (mini).getTopRight() + juce::Point<int> (-24, 23);
    // The button is taken to sit 24 px left of the mini player's right edge and 23 px below its
    // top.
    ASSERT_TRUE (session.xdotool ({ "mousemove", std::to_string (button.x), std::to_string (button.y), "click", "1" }));
    EXPECT_TRUE (session.waitFor ([&] { return session.zelvoWindows() == std::vector<Window> { main }; }));

    // Ctrl+N switches again; the mini player's close button also comes back.
    ASSERT_TRUE (session.xdotool ({ "windowfocus", "--sync", std::to_string (main) }));
    // The key goes to the main window, which was focused with --sync just before.
    ASSERT_TRUE (session.xdotool ({ "key", "ctrl+n" }));
    EXPECT_TRUE (session.waitFor ([&] {
        const auto shown = session.zelvoWindows();
        // The new mini player is whichever lone window is not main, so its id may differ from the
        // first one.
        mini = shown.size() == 1 && shown.front() != main ? shown.front() : 0;
        return mini != 0;
    }));
    ASSERT_NE (mini, 0u);
    // Closing the mini player is expected to bring the main window back as the only one shown.
    session.x().requestClose (mini);
    EXPECT_TRUE (session.waitFor ([&] { return session.zelvoWindows() == std::vector<Window> { main }; }));

    EXPECT_TRUE (quit (*program));
    EXPECT_EQ (session.setting ("mini.bounds"), "610 415 380 170");
}

TEST_F (Desktop, KeysAndTheMouseBackButtonNavigate)
{
    populate();
    auto program = session.start();
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);
    expectShows (window, { PageId::home }, true, "keys-home");

    const auto id = std::to_string (window);
    // The window is focused before the key presses so that they reach the program.
    ASSERT_TRUE (session.xdotool ({ "windowfocus", "--sync", id }));
    ASSERT_TRUE (session.xdotool ({ "key", "ctrl+e" }));
    expectShows (window, { PageId::equaliser }, true, "keys-equaliser");
    ASSERT_TRUE (session.xdotool ({ "key", "ctrl+l" }));
    expectShows (window, { PageId::lyrics }, true, "keys-lyrics");

    // Button 8 is clicked at (600, 500) inside the window and is expected to go back one page,
    // from lyrics to equaliser.
    ASSERT_TRUE (session.xdotool ({ "mousemove", "--window", id, "600", "500", "click", "8" }));
    expectShows (window, { PageId::equaliser }, true, "keys-back-button");
    // alt+Left goes back once more, from equaliser to home.
    ASSERT_TRUE (session.xdotool ({ "key", "alt+Left" }));
    expectShows (window, { PageId::home }, true, "keys-alt-left");
    EXPECT_TRUE (quit (*program));
}
} // namespace
} // namespace zelvo

#include "DesktopSession.h"
#include "Rendering.h"
#include "ThemedTest.h"
#include "metadata/FileTimes.h"
#include "support/WavWriter.h"
#include "ui/CardGrid.h"
#include "ui/SongTableLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
using Window = test::XWindows::Window;

constexpr double songRate = 44100.0;

struct Album
{
    const char* title;
    const char* artist;
    int year;
    juce::uint32 cover; // a solid colour, so the screen shows whose cover it is
    std::vector<std::pair<const char*, double>> songs; // title, tone frequency
};

const std::vector<Album>& albums()
{
    static const std::vector<Album> all {
        { "Blue Train", "John Coltrane", 1957, 0xff2050d0, { { "Blue Train", 330.0 }, { "Moment's Notice", 440.0 } } },
        { "Kind of Blue", "Miles Davis", 1959, 0xffd03030, { { "So What", 550.0 }, { "Freddie Freeloader", 660.0 } } },
        { "Head Hunters", "Herbie Hancock", 1973, 0xff30a050, { { "Chameleon", 770.0 } } },
    };
    return all;
}

/** The real program on a library of real files: three albums in folders
    with their cover images, songs that are tones of their own frequency. */
class BrowseDesktop : public test::ThemedTest
{
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        ASSERT_TRUE (session.hasScreen()) << "Xvfb did not start";
        session.addMusicFolder();

        for (const auto& album : albums())
        {
            const auto folder = session.musicFolder().getChildFile (album.title);
            ASSERT_TRUE (folder.createDirectory());
            juce::Image cover (juce::Image::RGB, 300, 300, true);
            juce::Graphics (cover).fillAll (juce::Colour (album.cover));
            juce::FileOutputStream out (folder.getChildFile ("cover.jpg"));
            ASSERT_TRUE (out.openedOk());
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.95f);
            ASSERT_TRUE (jpeg.writeImageToStream (cover, out));

            int track = 0;
            for (const auto& [title, frequency] : album.songs)
            {
                const auto file = folder.getChildFile (juce::String (++track) + ".wav");
                juce::AudioBuffer<float> tone (2, (int) (30 * songRate));
                for (int i = 0; i < tone.getNumSamples(); ++i)
                {
                    const auto v = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / songRate);
                    tone.setSample (0, i, v);
                    tone.setSample (1, i, v);
                }
                ASSERT_TRUE (test::writeWavFile (file, tone, songRate));

                auto row = test::SongRow (file.getFullPathName()).withTitle (title).withArtist (album.artist)
                               .withAlbum (album.title).withAlbumArtist (album.artist).withYear (album.year)
                               .withTrack (1, track).withDuration (30.0).withArtwork (1).inFolder (1);
                // What the scan finds on disk, so that it leaves the rows alone.
                row.fileSize = file.getSize();
                row.fileMtime = modificationTimeMs (file);
                row.bitrate = 1411;
                const auto id = session.addSong (row);
                frequencyOf[id] = frequency;
                idOf[title] = id;
            }
        }
    }

    Window startOn (const char* page, bool dark)
    {
        session.setSetting ("ui.theme", dark ? "dark" : "light");
        // A pointer left over a card from an earlier start would hover it.
        session.xdotool ({ "mousemove", "0", "0" });
        program = session.start ({ { "ZELVO_START_PAGE", page } });
        const auto window = session.waitForWindow();
        if (window != 0)
            session.waitFor ([&] { return boundsOf (window).getWidth() > 1000; });
        return window;
    }

    /** Where the window is now. The window found at the start is looked up
        afresh: a busy machine may map a first window that the program
        replaces while it sets itself up. */
    juce::Rectangle<int> boundsOf (Window window)
    {
        const auto windows = session.zelvoWindows();
        if (windows.size() == 1)
            return session.x().bounds (windows.front());
        return session.x().bounds (window);
    }

    juce::Point<int> onScreen (Window window, juce::Point<int> inWindow)
    {
        return boundsOf (window).getPosition() + inWindow;
    }

    bool click (juce::Point<int> at, int button = 1, int repeat = 1)
    {
        return session.xdotool ({ "mousemove", std::to_string (at.x), std::to_string (at.y) })
               && session.xdotool ({ "click", "--repeat", std::to_string (repeat), "--delay", "80", std::to_string (button) });
    }

    /** Whether the screen shows the colour around that point of the window (a cover's middle). */
    bool shows (Window window, juce::Point<int> inWindow, juce::Colour colour, int tolerance = 24)
    {
        const auto screen = session.screenshot();
        const auto p = onScreen (window, inWindow);
        lastSeen = screen.isValid() ? test::hex (screen.getPixelAt (p.x, p.y)) + " at " + p.toString().toStdString()
                                          + " in " + boundsOf (window).toString().toStdString()
                                    : "no screen";
        return screen.isValid() && test::near (screen.getPixelAt (p.x, p.y), colour, tolerance)
               && test::near (screen.getPixelAt (p.x + 6, p.y + 6), colour, tolerance);
    }

    /** The page area of the window: below the navigation bar. */
    static constexpr int navBarHeight = 56;

    test::DesktopSession session;
    std::string lastSeen;
    std::unique_ptr<test::Subprocess> program;
    std::map<juce::int64, double> frequencyOf;
    std::map<juce::String, juce::int64> idOf;
};

TEST_F (BrowseDesktop, AlbumsShowTheirCoversInBothThemesAndOpenTheirPage)
{
    for (const bool dark : { true, false })
    {
        const auto window = startOn ("albums", dark);
        ASSERT_NE (window, 0u);
        const auto width = boundsOf (window).getWidth();
        const auto layout = CardGrid::Layout::forWidth (width);

        // Cards in the library's album order: by title.
        const char* order[] = { "Blue Train", "Head Hunters", "Kind of Blue" };
        for (int i = 0; i < 3; ++i)
        {
            const auto album = std::find_if (albums().begin(), albums().end(), [&] (const Album& a) { return juce::String (a.title) == order[i]; });
            const auto art = CardGrid::Layout::art (layout.cell (i)).getCentre() + juce::Point<int> (0, navBarHeight + 76);
            EXPECT_TRUE (session.waitFor ([&] { return shows (window, art, juce::Colour (album->cover)); }, 30000)) << order[i] << ": " << lastSeen;
        }
        session.screenshot (dark ? "dark-browse-albums" : "light-browse-albums");

        if (dark)
        {
            // A click on a card (not on its play button) opens the album.
            const auto card = CardGrid::Layout::art (layout.cell (2)).getTopLeft() + juce::Point<int> (20, navBarHeight + 76 + 20);
            ASSERT_TRUE (click (onScreen (window, card)));
            // The album page's cover: its large square at (48, 20) below the navigation bar.
            EXPECT_TRUE (session.waitFor ([&] { return shows (window, { 48 + 90, navBarHeight + 20 + 90 }, juce::Colour (0xffd03030)); }, 30000));
            session.screenshot ("dark-browse-album-page");
        }
        EXPECT_TRUE (session.quit (*program));
    }
}

TEST_F (BrowseDesktop, ArtistsShowRoundCardsAndOpenTheArtistPage)
{
    for (const bool dark : { true, false })
    {
        const auto window = startOn ("artists", dark);
        ASSERT_NE (window, 0u);
        const auto width = boundsOf (window).getWidth();
        const auto layout = CardGrid::Layout::forWidth (width);
        const auto art = CardGrid::Layout::art (layout.cell (0)).getCentre() + juce::Point<int> (0, navBarHeight + 76);
        // Herbie Hancock, John Coltrane, Miles Davis.
        EXPECT_TRUE (session.waitFor ([&] { return shows (window, art, juce::Colour (0xff30a050)); }, 30000));
        // Round: the square's corner is the page's background.
        EXPECT_FALSE (shows (window, CardGrid::Layout::art (layout.cell (0)).getTopLeft() + juce::Point<int> (3, navBarHeight + 76 + 3), juce::Colour (0xff30a050)));
        session.screenshot (dark ? "dark-browse-artists" : "light-browse-artists");

        if (! dark)
        {
            ASSERT_TRUE (click (onScreen (window, CardGrid::Layout::art (layout.cell (1)).getCentre().translated (-40, navBarHeight + 76 - 40))));
            // John Coltrane's songs: the second row's cover is Blue Train's (the
            // first is under the pointer, which dims its cover).
            const auto cover = SongTableLayout::forBounds ({ 0, 0, width - 40, 52 })[SongTableLayout::cover].getCentre();
            EXPECT_TRUE (session.waitFor ([&] { return shows (window, { 20 + cover.x - 8, navBarHeight + 76 + 52 + cover.y - 8 }, juce::Colour (0xff2050d0), 30); }, 30000))
                << lastSeen;
            session.screenshot ("light-browse-artist-page");
        }
        EXPECT_TRUE (session.quit (*program));
    }
}

TEST_F (BrowseDesktop, SongsSortByAHeaderClickAndADoubleClickPlaysTheRow)
{
    const auto window = startOn ("songs", true);
    ASSERT_NE (window, 0u);
    const auto width = boundsOf (window).getWidth();
    const auto layout = SongTableLayout::forBounds ({ 0, 0, width - 40, 52 });
    auto rowCentre = [&] (int row, SongTableLayout::Column column) {
        return juce::Point<int> (20 + layout[column].getCentreX(), navBarHeight + 76 + 28 + row * 52 + 26);
    };
    auto coverShows = [&] (int row, juce::uint32 colour) {
        return shows (window, rowCentre (row, SongTableLayout::cover).translated (-12, -12), juce::Colour (colour), 30);
    };

    // By title: Blue Train, Chameleon, Freddie Freeloader, Moment's Notice, So What.
    EXPECT_TRUE (session.waitFor ([&] { return coverShows (0, 0xff2050d0) && coverShows (1, 0xff30a050) && coverShows (2, 0xffd03030); }, 30000))
        << lastSeen;
    session.screenshot ("dark-browse-songs");

    // Year, newest last on the first click: 1957, 1957, 1959, 1959, 1973.
    ASSERT_TRUE (click (onScreen (window, { 20 + layout[SongTableLayout::year].getCentreX(), navBarHeight + 76 + 14 })));
    EXPECT_TRUE (session.waitFor ([&] { return coverShows (0, 0xff2050d0) && coverShows (1, 0xff2050d0) && coverShows (4, 0xff30a050); }, 30000));
    ASSERT_TRUE (click (onScreen (window, { 20 + layout[SongTableLayout::year].getCentreX(), navBarHeight + 76 + 14 })));
    EXPECT_TRUE (session.waitFor ([&] { return coverShows (0, 0xff30a050) && coverShows (4, 0xff2050d0); }, 30000));
    session.screenshot ("dark-browse-songs-by-year");

    // Double-click the second row (Kind of Blue, 1959): one of its two tones plays.
    ASSERT_TRUE (click (onScreen (window, rowCentre (1, SongTableLayout::title)), 1, 2));
    ASSERT_TRUE (session.audio().waitUntilPlayed (1.5, songRate, "default", 30000));
    const auto played = session.audio().captured();
    ASSERT_GT (played.getNumSamples(), (int) songRate);
    // The last 100 ms: the strongest of the library's tones.
    const auto at = played.getNumSamples() - (int) (0.1 * songRate);
    double best = 0.0, bestLevel = -1.0;
    for (const auto f : { 330.0, 440.0, 550.0, 660.0, 770.0 })
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < (int) (0.1 * songRate); ++i)
        {
            re += played.getSample (0, at + i) * std::cos (juce::MathConstants<double>::twoPi * f * i / songRate);
            im += played.getSample (0, at + i) * std::sin (juce::MathConstants<double>::twoPi * f * i / songRate);
        }
        if (re * re + im * im > bestLevel)
        {
            bestLevel = re * re + im * im;
            best = f;
        }
    }
    EXPECT_TRUE (best == 550.0 || best == 660.0) << best;
    EXPECT_TRUE (session.quit (*program));
}
TEST_F (BrowseDesktop, HomeShowsTheRecentlyAddedSongsWithTheirCovers)
{
    for (const bool dark : { true, false })
    {
        const auto window = startOn ("", dark);
        ASSERT_NE (window, 0u);
        const auto layout = CardGrid::Layout::forWidth (boundsOf (window).getWidth() - 12);
        const juce::uint32 covers[] = { 0xff2050d0, 0xffd03030, 0xff30a050 };
        for (int i = 0; i < 5; ++i)
        {
            // The first row's grid starts 60 px down the page.
            const auto art = CardGrid::Layout::art (layout.cell (i)).getCentre() + juce::Point<int> (0, navBarHeight + 60);
            EXPECT_TRUE (session.waitFor ([&] {
                return std::any_of (std::begin (covers), std::end (covers), [&] (juce::uint32 c) { return shows (window, art, juce::Colour (c)); });
            }, 30000)) << "card " << i << ": " << lastSeen;
        }
        session.screenshot (dark ? "dark-browse-home" : "light-browse-home");
        EXPECT_TRUE (session.quit (*program));
    }
}

TEST_F (BrowseDesktop, RightClickAddToQueueQueuesTheRow)
{
    const auto window = startOn ("songs", true);
    ASSERT_NE (window, 0u);
    const auto width = boundsOf (window).getWidth();
    const auto layout = SongTableLayout::forBounds ({ 0, 0, width - 40, 52 });
    // By title the third row is Freddie Freeloader; wait until it shows its cover.
    const juce::Point<int> cover (20 + layout[SongTableLayout::cover].getCentreX() - 12, navBarHeight + 76 + 28 + 2 * 52 + 14);
    ASSERT_TRUE (session.waitFor ([&] { return shows (window, cover, juce::Colour (0xffd03030), 30); }, 30000)) << lastSeen;

    const auto before = session.x().mappedWindows().size();
    ASSERT_TRUE (click (onScreen (window, { 20 + layout[SongTableLayout::title].getCentreX(), navBarHeight + 76 + 28 + 2 * 52 + 26 }), 3));
    // The menu is a window of its own.
    ASSERT_TRUE (session.waitFor ([&] { return session.x().mappedWindows().size() > before; }));
    session.screenshot ("dark-browse-song-menu");
    // The menu opens under the pointer, which highlights its first item,
    // "Play"; then come "Play next" and "Add to queue".
    ASSERT_TRUE (session.xdotool ({ "key", "--delay", "100", "Down", "Down", "Return" }));
    EXPECT_TRUE (session.waitFor ([&] { return session.x().mappedWindows().size() == before; }));

    EXPECT_TRUE (session.quit (*program));
    EXPECT_EQ (session.setting ("player.queue"), juce::String (idOf["Freddie Freeloader"]));
}
} // namespace
} // namespace zelvo

#include "DesktopSession.h"
#include "ScreenText.h"
#include "StandInPortal.h"
#include "ThemedTest.h"
#include "library/Database.h"
#include "library/Statement.h"
#include "support/PrivateSessionBus.h"
#include "support/WavWriter.h"
#include "ui/FileManager.h"
#include "ui/NavBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
using Window = test::XWindows::Window;

// Where the page's content starts inside the window: the navigation bar
// (56) and the page header (76) above it.
constexpr int contentTop = 56 + 76;

/** The settings page of the real program, used the way a new user would. */
class SettingsDesktop : public test::ThemedTest
{
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        ASSERT_TRUE (session.hasScreen()) << "Xvfb did not start";
    }

    /** Titles that OCR reads without doubt (digits next to letters it does not). */
    static juce::String title (int i)
    {
        static const char* const words[] = { "Harbour", "Meadow", "Lantern", "Orchard", "Willow", "Summit", "Canyon", "Garden" };
        return words[(i - 1) % 8];
    }

    /** A generated library: short tones with their titles as file names. */
    void writeLibrary (int songs)
    {
        const auto folder = session.musicFolder();
        folder.createDirectory();
        constexpr double rate = 44100.0;
        juce::AudioBuffer<float> tone (2, (int) rate / 2);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.2f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * i / rate));
        for (int i = 1; i <= songs; ++i)
            ASSERT_TRUE (test::writeWavFile (folder.getChildFile (title (i) + ".wav"), tone, rate));
    }

    Window startedWindow (test::Subprocess& program)
    {
        EXPECT_TRUE (program.started());
        const auto window = session.waitForWindow();
        // The window is mapped before it is placed: wait for its place.
        session.waitFor ([&] { return session.x().bounds (window) == juce::Rectangle<int> (120, 70, 1360, 860); });
        return window;
    }

    /** What OCR reads in the window now; keeps the screenshot as an artefact. */
    juce::String windowText (Window window, const juce::String& artefact, bool dark)
    {
        session.screenshot (artefact);
        return test::readScreenText (test::DesktopSession::screenshotFolder().getChildFile (artefact + ".png"),
                                     session.x().bounds (window), dark);
    }

    /** Waits until OCR reads the text in the window (in any case: OCR is
        not sure of capitals); the last reading. */
    juce::String waitForText (Window window, const juce::String& wanted, const juce::String& artefact, bool dark, int timeoutMs = 90000)
    {
        juce::String seen;
        session.waitFor ([&] {
            seen = windowText (window, artefact, dark);
            return seen.containsIgnoreCase (wanted);
        }, timeoutMs);
        return seen;
    }

    bool clickAt (Window window, int x, int y)
    {
        return session.xdotool ({ "mousemove", "--window", std::to_string (window), std::to_string (x), std::to_string (y),
                                  "click", "1" });
    }

    bool scrollDown (Window window, int clicks)
    {
        // A move first, so the wheel turns over the page wherever the pointer was.
        return session.xdotool ({ "mousemove", "--window", std::to_string (window), "640", "420" })
               && session.xdotool ({ "mousemove", "--window", std::to_string (window), "700", "500",
                                     "click", "--repeat", std::to_string (clicks), "--delay", "30", "5" });
    }

    static bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        if (! a.isValid() || ! b.isValid())
            return false;
        for (int y = area.getY(); y < area.getBottom(); y += 3)
            for (int x = area.getX(); x < area.getRight(); x += 3)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    /** Every section title, read from screenshots of the page from the top,
        a few lines further each time, to the end. */
    void expectAllSectionsRead (Window window, const juce::String& name, bool dark)
    {
        auto text = waitForText (window, "Library folders", name + "-top", dark);
        const auto area = session.x().bounds (window);
        const auto top = session.screenshot();

        // A few lines at a time, so that every title is read whole on some screen.
        auto before = top;
        for (int screen = 1; screen <= 8; ++screen)
        {
            ASSERT_TRUE (scrollDown (window, 3));
            if (! session.waitFor ([&] { return ! samePixels (before, session.screenshot(), area); }, 5000))
                break; // the end of the page
            text << "\n" << windowText (window, name + "-screen" + juce::String (screen), dark);
            before = session.screenshot();
        }

        ASSERT_TRUE (scrollDown (window, 40));
        text << "\n" << waitForText (window, "About", name + "-bottom", dark);

        // (The buttons' light text on the accent colour is left out: OCR
        // reads it only now and then.)
        for (const auto* title : { "Library folders", "Appearance", "Audio output", "Playback and analysis",
                                   "Last.fm", "Window", "About" })
            EXPECT_TRUE (text.containsIgnoreCase (title)) << name << ": OCR found no \"" << title << "\" in\n" << text;
    }

    /** A library with a folder, its settings page in the theme, read from top to bottom. */
    void readWholePage (bool dark)
    {
        writeLibrary (3);
        session.addMusicFolder();
        session.setSetting ("ui.theme", dark ? "dark" : "light");
        auto program = session.start ({ { "ZELVO_START_PAGE", "settings" } });
        const auto window = startedWindow (*program);
        ASSERT_NE (window, 0u);
        expectAllSectionsRead (window, dark ? "settings-dark" : "settings-light", dark);
        EXPECT_TRUE (session.quit (*program));
    }

    test::DesktopSession session;
};

TEST_F (SettingsDesktop, ANewUserAddsAFolderThroughThePortalAndHomeShowsTheSongs)
{
    writeLibrary (5);
    test::PrivateSessionBus bus;
    ASSERT_FALSE (bus.address().empty());
    test::StandInPortal portal (bus.address());
    portal.prepareChoice (FileManager::fileUri (session.musicFolder()).toStdString());

    auto program = session.start ({ { "DBUS_SESSION_BUS_ADDRESS", bus.address() } });
    const auto window = startedWindow (*program);
    ASSERT_NE (window, 0u);

    // A first start opens on Settings, with "Add folder" right under the
    // description: the click there must reach the portal. (OCR reads the
    // button's light text on the accent colour only now and then, depending
    // on what else the page holds, so the click is the proof.)
    const auto first = waitForText (window, "Library folders", "settings-first-start", true);
    ASSERT_TRUE (first.containsIgnoreCase ("Library folders")) << "window at " << session.x().bounds (window).toString() << ":\n" << first;

    ASSERT_TRUE (clickAt (window, 40 + 40, contentTop + 82 + 18));
    ASSERT_TRUE (session.waitFor ([&] { return portal.questions().size() == 1; }, 30000)) << "the portal was not asked";
    EXPECT_EQ (portal.questions()[0].title, "Add a music folder");
    EXPECT_TRUE (portal.questions()[0].directory);

    // The status line under the buttons counts the scan through to its end.
    const auto scanned = waitForText (window, "5 songs, 5 added", "settings-folder-added", true);
    EXPECT_TRUE (scanned.contains ("5 songs, 5 added")) << scanned;
    EXPECT_TRUE (scanned.contains ("/music")) << "the folder's row:\n" << scanned;

    // Home then shows the new songs.
    const auto home = NavBar::layoutFor (session.x().bounds (window).getWidth(), 56, false).itemBounds[0];
    ASSERT_TRUE (clickAt (window, home.getCentreX(), home.getCentreY()));
    const auto homeText = waitForText (window, title (5), "settings-then-home", true);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE (homeText.containsIgnoreCase (title (i))) << homeText;

    ASSERT_TRUE (session.quit (*program));

    Database db (session.dataFolder().getChildFile ("library.db"));
    Statement folders (db, "SELECT path FROM folders");
    ASSERT_TRUE (folders.step());
    EXPECT_EQ (folders.columnText (0), session.musicFolder().getFullPathName());
    Statement songs (db, "SELECT COUNT(*) FROM songs");
    ASSERT_TRUE (songs.step());
    EXPECT_EQ (songs.columnInt (0), 5);
}

TEST_F (SettingsDesktop, TheWholePageReadsInTheDarkTheme)
{
    readWholePage (true);
}

TEST_F (SettingsDesktop, TheWholePageReadsInTheLightTheme)
{
    readWholePage (false);
}
} // namespace
} // namespace zelvo

#include "DesktopSession.h"
#include "StandInTray.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using Window = test::XWindows::Window;
using Behaviour = test::StandInTray::Behaviour;

/** The real program beside trays that treat its icon in different ways:
    the window hides on close only while a tray really shows the icon. */
class TrayDesktop : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (session.hasScreen()) << "Xvfb did not start"; }

    /** The main window once it is on screen at its size: a window the
        framework maps while it sets itself up may come and go before. */
    Window mainWindow()
    {
        Window found = 0;
        session.waitFor ([&] {
            const auto shown = session.zelvoWindows();
            found = shown.size() == 1 && session.x().bounds (shown.front()).getWidth() == 1360 ? shown.front() : 0;
            return found != 0;
        });
        return found;
    }

    test::DesktopSession session;
};

TEST_F (TrayDesktop, ATrayThatCannotEmbedTheIconLeavesTheWindowReachable)
{
    test::StandInTray tray (session.display(), Behaviour::ignores);
    ASSERT_TRUE (tray.isRunning());

    auto program = session.start();
    const auto icon = tray.waitForIcon (20000);
    ASSERT_TRUE (icon.has_value()); // asked to dock, never shown
    const auto window = mainWindow();
    ASSERT_NE (window, 0u);

    // Closing would hide the window with nothing to bring it back: it stays.
    session.x().requestClose (window);
    EXPECT_FALSE (session.waitFor ([&] { return ! session.x().isMapped (window) || ! program->isRunning(); }, 1500));
    // And no icon floats on the screen by itself.
    EXPECT_FALSE (session.x().isMapped (*icon));
    EXPECT_EQ (session.x().mappedWindows(), std::vector<Window> { window });

    // Ctrl+Q quits.
    ASSERT_TRUE (session.xdotool ({ "windowfocus", "--sync", std::to_string (window) }));
    ASSERT_TRUE (session.xdotool ({ "key", "ctrl+q" }));
    EXPECT_EQ (program->waitForExit (20000), std::optional<int> (0));
}

TEST_F (TrayDesktop, ATrayThatSizesIconsFromTheirHintsDocksItFullSize)
{
    test::StandInTray tray (session.display(), Behaviour::embeds);
    ASSERT_TRUE (tray.isRunning());

    auto program = session.start();
    const auto icon = tray.waitForIcon (20000);
    ASSERT_TRUE (icon.has_value());
    const auto window = mainWindow();
    ASSERT_NE (window, 0u);

    juce::Rectangle<int> docked;
    EXPECT_TRUE (session.waitFor ([&] {
        docked = session.x().bounds (*icon);
        return session.x().isMapped (*icon) && docked.getWidth() >= 22 && docked.getHeight() >= 22;
    })) << docked.toString();

    // Docked for real: closing hides, the icon brings the window back.
    EXPECT_TRUE (session.closeUntil (window, [&] { return ! session.x().isMapped (window); }));
    EXPECT_TRUE (program->isRunning());
    session.screenshot ("tray-docked");
    const auto centre = docked.getCentre();
    ASSERT_TRUE (session.xdotool ({ "mousemove", std::to_string (centre.x), std::to_string (centre.y), "click", "1" }));
    EXPECT_TRUE (session.waitFor ([&] { return session.x().isMapped (window); }));
    EXPECT_TRUE (session.quit (*program));
}

TEST_F (TrayDesktop, EveryWindowCarriesTheProgramsIcon)
{
    auto program = session.start ({ { "ZELVO_START_PAGE", "mini" } });
    std::vector<Window> windows;
    EXPECT_TRUE (session.waitFor ([&] {
        windows = session.x().windowsNamed ("ZELVO", false);
        return windows.size() == 2;
    }));
    for (const auto window : windows)
        EXPECT_TRUE (session.waitFor ([&] { return session.x().iconSizes (window).size() >= 4; })) << window;
    EXPECT_TRUE (session.quit (*program));
}
} // namespace
} // namespace zelvo

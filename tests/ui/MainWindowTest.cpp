/*
 * Builds a MainWindow, its mini player and its tray icon against a started player. It checks
 * window geometry, bounds kept in settings, the palette and the X11 _GTK_THEME_VARIANT hint that
 * the theme setting picks, the swap between the main window and the mini player, and the tray
 * menu's text and actions. Window properties are read back through test::XWindows.
 */
#include "PlayerWindowFixture.h"
#include "ui/MainComponent.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowTrayIcon.h"
#include "ui/MiniPlayer.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
class MainWindowTest : public test::PlayerWindowTest
{
protected:
    std::optional<juce::String> titleBarVariant (juce::Component& window)
    {
        // The peer's native handle is the X window id. It is cast through pointer_sized_uint so
        // the property can be looked up on it.
        const auto handle = (test::XWindows::Window) reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle());
        return x.textProperty (handle, "_GTK_THEME_VARIANT");
    }

    static juce::Rectangle<int> screenArea()
    {
        // userArea is the primary display's area without panels, which is what the centring below
        // is measured against.
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    /** The menu's items as text: "[header]", "---" for separators. */
    static juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Separators become "---", section headers are wrapped in brackets, and every other
            // item is shown as its plain text.
            lines.add (item.isSeparator ? juce::String ("---") : item.isSectionHeader ? "[" + item.text + "]" : item.text);
        }
        return lines;
    }

    // Runs the action of the first item whose text matches and that has an action, so headers and
    // separators are skipped. When no item matches, a failure is recorded and the test goes on.
    static void choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text && it.getItem().action != nullptr)
                return it.getItem().action();
        ADD_FAILURE() << "no menu item " << text;
    }

    test::XWindows x;
};

TEST_F (MainWindowTest, AFirstStartIsCentredAndTheBoundsComeBack)
{
    start();
    auto window = std::make_unique<MainWindow> (*player);
    EXPECT_TRUE (window->isVisible());
    // A first start, with no saved bounds, centres a 1360×860 window in the user area.
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (1360, 860).withCentre (screenArea().getCentre()));
    EXPECT_EQ (window->getContentComponent(), &window->mainComponent());

    window->setBounds (50, 60, 1000, 700);
    // Destroying the window writes its bounds to window.bounds, and the next window reads them
    // back.
    window.reset();
    EXPECT_TRUE (player->settings().get ("window.bounds").isNotEmpty());

    window = std::make_unique<MainWindow> (*player);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (50, 60, 1000, 700));

    auto* limits = window->getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The constrainer keeps the window at least 980×620 and at most 10000 wide.
    EXPECT_EQ (limits->getMinimumWidth(), 980);
    EXPECT_EQ (limits->getMinimumHeight(), 620);
    EXPECT_EQ (limits->getMaximumWidth(), 10000);
    EXPECT_TRUE (window->isResizable());
}

TEST_F (MainWindowTest, TheThemeSettingChoosesThePaletteAndTheTitleBar)
{
    // The desktop prefers dark.
    environment.set ("GTK_THEME", "Adwaita:dark");
    start();
    MainWindow window (*player);
    EXPECT_TRUE (theme().isDark()); // the default is "dark"
    EXPECT_EQ (titleBarVariant (window), std::optional<juce::String> ("dark"));

    const struct
    {
        const char* setting;
        bool dark;
    } cases[] = { { "light", false }, { "system", true }, { "dark", true }, { "solarized", false }, { "system", true } };

    for (const auto& c : cases)
    {
        settings().set ("ui.theme", c.setting);
        EXPECT_EQ (theme().isDark(), c.dark) << c.setting;
        // The window background follows the palette of the theme just chosen.
        EXPECT_EQ (window.getBackgroundColour(), theme().palette().background) << c.setting;
        EXPECT_EQ (titleBarVariant (window), std::optional<juce::String> (c.dark ? "dark" : "light")) << c.setting;
    }
}

TEST_F (MainWindowTest, TheMiniPlayerTakesTheMainWindowsPlace)
{
    start();
    // The setting is written before the window exists, so the mini player built later picks it up.
    settings().set ("mini.alwaysOnTop", "1");
    MainWindow window (*player);

    window.toggleMiniPlayer();
    auto* mini = window.miniPlayer();
    ASSERT_NE (mini, nullptr);
    EXPECT_TRUE (mini->isVisible());
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (mini->isAlwaysOnTop());
    // With no saved bounds, the mini player is a 380×170 window centred in the user area.
    EXPECT_EQ (mini->getBounds(), juce::Rectangle<int> (380, 170).withCentre (screenArea().getCentre()));
    EXPECT_EQ (titleBarVariant (*mini), std::optional<juce::String> ("dark"));

    // Its close button hands back to the main window, once the call has returned.
    mini->setBounds (100, 120, 420, 200);
    // The mini player still exists right after the call and goes away only once queued messages
    // run. Its bounds are saved as four space-separated numbers.
    mini->closeButtonPressed();
    EXPECT_NE (window.miniPlayer(), nullptr);
    EXPECT_TRUE (test::waitUntil ([&] { return window.miniPlayer() == nullptr; }));
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (settings().get ("mini.bounds"), "100 120 420 200");

    // Reopening the mini player uses the saved bounds.
    window.toggleMiniPlayer();
    ASSERT_NE (window.miniPlayer(), nullptr);
    EXPECT_EQ (window.miniPlayer()->getBounds(), juce::Rectangle<int> (100, 120, 420, 200));
    // Bringing the main window forward closes the mini player within the call, with no wait.
    window.bringToFront();
    EXPECT_EQ (window.miniPlayer(), nullptr);
    EXPECT_TRUE (window.isVisible());
}

TEST_F (MainWindowTest, MiniPlayerBoundsNeedASize)
{
    const juce::Rectangle<int> screen (0, 0, 1600, 1000);
    // Centring 380×170 on a 1600×1000 screen gives x = (1600 − 380) / 2 = 610 and y = (1000 − 170)
    // / 2 = 415.
    const auto centred = juce::Rectangle<int> (610, 415, 380, 170);
    // Spaces, tabs, newlines, commas and semicolons all separate the four numbers. A zero or
    // negative size, or text that will not parse, falls back to the centred rectangle.
    const std::pair<const char*, juce::Rectangle<int>> cases[] = {
        { "", centred },
        { "10 20 400 200", { 10, 20, 400, 200 } },
        { "10,20,400,200", { 10, 20, 400, 200 } },
        { "10; 20;400 ;200", { 10, 20, 400, 200 } },
        { " 10\t20\n400 200 ", { 10, 20, 400, 200 } },
        { "10 20 0 200", centred },
        { "10 20 400 0", centred },
        { "10 20 -5 200", centred },
        { "rubbish", centred },
    };
    for (const auto& [text, bounds] : cases)
        EXPECT_EQ (MiniPlayer::boundsFromSetting (text, screen), bounds) << text;

    // Negative coordinates are kept, written space-separated.
    EXPECT_EQ (MiniPlayer::boundsToSetting ({ -4, 7, 380, 170 }), "-4 7 380 170");
}

TEST_F (MainWindowTest, TheTrayMenuShowsTheSongAndWorksThePlayer)
{
    const auto naima = addSong ("Naima", "John Coltrane");
    const auto untitled = addSong ("Untitled", "");
    start();
    MainWindow window (*player);
    auto& tray = window.trayIcon();

    // With nothing playing there is no song header, and the first action reads Play.
    EXPECT_EQ (describe (tray.buildMenu()),
               juce::StringArray ({ "Play", "Next", "Previous", "---", "Show ZELVO", "Mini player", "---", "Exit ZELVO" }));

    player->playSongs ({ naima, untitled }, 0, false);
    ASSERT_TRUE (player->isPlaying());
    auto menu = tray.buildMenu();
    // While playing, the header shows the title and the artist, and the first action becomes
    // Pause.
    EXPECT_EQ (describe (menu)[0], juce::String::fromUTF8 ("[Naima  \xc2\xb7  John Coltrane]"));
    EXPECT_EQ (describe (menu)[1], "Pause");

    choose (menu, "Pause");
    EXPECT_FALSE (player->isPlaying());
    EXPECT_EQ (describe (tray.buildMenu())[1], "Play");

    choose (tray.buildMenu(), "Next");
    EXPECT_EQ (player->currentSongId(), untitled);
    // A song with an empty artist shows "Unknown artist" in the header.
    EXPECT_EQ (describe (tray.buildMenu())[0], juce::String::fromUTF8 ("[Untitled  \xc2\xb7  Unknown artist]"));
    choose (tray.buildMenu(), "Previous");
    EXPECT_EQ (player->currentSongId(), naima);

    // The tray can swap to the mini player and back again, hiding and showing the main window.
    choose (tray.buildMenu(), "Mini player");
    EXPECT_NE (window.miniPlayer(), nullptr);
    EXPECT_FALSE (window.isVisible());
    choose (tray.buildMenu(), "Show ZELVO");
    EXPECT_EQ (window.miniPlayer(), nullptr);
    EXPECT_TRUE (window.isVisible());
}
} // namespace
} // namespace zelvo

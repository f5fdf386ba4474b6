/*
 * Wraps the main component in the program's window and owns what belongs to it: the tray icon, the
 * mini player and the notice of library problems. It restores and saves its bounds through the
 * player's settings and applies the theme, following the setting and a system dark mode it polls
 * every 3 seconds. Closing either hides it, minimises it or asks the application to quit. The mini
 * player replaces the window while open, and bringToFront() reverses that.
 */
#include "ui/MainWindow.h"

#include "playback/Player.h"
#include "ui/LibraryProblemNotice.h"
#include "ui/MainComponent.h"
#include "ui/MainWindowTrayIcon.h"
#include "ui/MiniPlayer.h"
#include "ui/Theme.h"
#include "ui/ThemeChoice.h"
#include "ui/WindowTheme.h"

namespace zelvo
{
MainWindow::MainWindow (Player& p)
    : juce::DocumentWindow ("ZELVO", Theme::get().palette().background, juce::DocumentWindow::allButtons),
      player (p)
{
    setUsingNativeTitleBar (true);

    content = new MainComponent (player);
    content->miniPlayerToggle = [this] { toggleMiniPlayer(); };
    // The window owns and deletes the component; content is only a pointer to it, cleared in the
    // destructor.
    setContentOwned (content, false);

    setResizable (true, false);
    setResizeLimits (980, 620, 10000, 10000);

    const auto saved = player.settings().get (settingKeys::windowBounds);
    // A missing or unreadable saved state gives a centred 1360 by 860 window.
    if (saved.isEmpty() || ! restoreWindowStateFromString (saved))
        centreWithSize (1360, 860);

    tray = std::make_unique<TrayIcon> (*this, player);
    player.settings().addListener (this);

    // Read before applyTheme(), which uses it when the setting follows the system.
    systemDark = systemUsesDarkTheme();
    applyTheme();

    setVisible (true);
    applyWindowTheme (*this);
    content->grabKeyboardFocus();

    // Created once the window is visible, so a problem found at start shows over it.
    // onLibraryRecovery is read only when a choice is made.
    libraryNotice = std::make_unique<LibraryProblemNotice> (player, [this] (LibraryRecovery::Choice choice)
    {
        if (onLibraryRecovery != nullptr)
            onLibraryRecovery (choice);
    });

    // Polls the system theme and the tray every 3 seconds.
    startTimer (3000);
}

MainWindow::~MainWindow()
{
    // Goes first so no message box outlives the window.
    libraryNotice.reset();
    player.settings().removeListener (this);
    saveBounds();
    mini.reset();
    clearContentComponent();
    // Cleared so that focusGained() does not reach a deleted component.
    content = nullptr;
    tray.reset();
    stopTimer();
}

void MainWindow::saveBounds()
{
    player.settings().set (settingKeys::windowBounds, getWindowStateAsString());
}

bool MainWindow::systemUsesDarkTheme()
{
    return systemTheme.prefersDark();
}

void MainWindow::applyTheme()
{
    // The theme setting decides, with the system's dark mode used when the setting leaves it to
    // the system.
    const bool dark = themeSettingIsDark (player.settings().get (settingKeys::uiTheme), systemDark);
    Theme::get().setDark (dark);

    const auto background = Theme::get().palette().background;
    setBackgroundColour (background);
    applyWindowTheme (*this);

    // The mini player, when open, gets the same background and window theme.
    if (mini != nullptr)
    {
        mini->setBackgroundColour (background);
        applyWindowTheme (*mini);
    }

    repaint();
}

void MainWindow::settingChanged (const juce::String& key)
{
    if (key == settingKeys::uiTheme.name)
        applyTheme();
}

void MainWindow::timerCallback()
{
    const bool dark = systemUsesDarkTheme();
    // Only a change in the system's mode reapplies the theme.
    if (dark != systemDark)
    {
        systemDark = dark;
        applyTheme();
    }

    // Checked each time, so the tray icon appears if a tray becomes available later.
    tray->showIfTrayAvailable();
}

void MainWindow::closeButtonPressed()
{
    if (player.settings().getBool (settingKeys::windowHideOnClose))
    {
        saveBounds();

        // Hidden is only reachable again through the tray icon; unless a
        // tray really shows it, the window would be lost while music keeps
        // playing, so it goes to the task bar instead.
        if (tray->isDocked())
            setVisible (false);
        else
            setMinimised (true);
        return;
    }

    // Without hide-on-close, closing asks the application to quit.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void MainWindow::focusGained (FocusChangeType)
{
    // The window takes the focus when it is activated; the keyboard
    // shortcuts live on the main component.
    if (content != nullptr && content->isShowing())
        content->grabKeyboardFocus();
}

void MainWindow::bringToFront()
{
    // Destroying the mini player first leaves the main window the only one shown.
    mini.reset();
    setVisible (true);
    setMinimised (false);
    toFront (true);
    content->grabKeyboardFocus();
}

void MainWindow::toggleMiniPlayer()
{
    if (mini != nullptr)
    {
        // Toggling while the mini player is open returns to the main window.
        bringToFront();
        return;
    }

    // Posted: the mini player calls this from inside itself, and is destroyed by it.
    mini = std::make_unique<MiniPlayer> (player, [safe = juce::Component::SafePointer<MainWindow> (this)] {
        juce::MessageManager::callAsync ([safe] {
            if (safe != nullptr)
                safe->bringToFront();
        });
    });
    mini->setVisible (true);
    applyWindowTheme (*mini);
    // The main window stays hidden while the mini player shows.
    setVisible (false);
}
} // namespace zelvo

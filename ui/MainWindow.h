#pragma once

#include "core/Settings.h"
#include "library/LibraryRecovery.h"
#include "ui/SystemTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelvo
{
class LibraryProblemNotice;
class MainComponent;
class MiniPlayer;
class Player;

/** The program's window: holds the main component, owns the tray icon and,
    while it is in use, the mini player window, which takes the main
    window's place on screen. Chooses the theme and follows the desktop's
    when asked to; remembers its bounds. Tells the user when the library
    database has a problem, once the window is on screen. */
class MainWindow : public juce::DocumentWindow,
                   private Settings::Listener,
                   private juce::Timer
{
public:
    class TrayIcon;

    /** Builds everything and shows the window. */
    explicit MainWindow (Player& player);
    ~MainWindow() override;

    /** Closes the mini player if it is open and shows this window, restored
        and in front with the keyboard focus. */
    void bringToFront();

    /** Switches between this window and the mini player. */
    void toggleMiniPlayer();

    /** Resolves "ui.theme" and applies it to the program and its windows. */
    void applyTheme();

    /** What the desktop asks applications to look like. */
    bool systemUsesDarkTheme();

    void closeButtonPressed() override;
    void focusGained (FocusChangeType cause) override;

    /** What the user chose to do about a damaged library; acting on it means
        closing this window and the player, so it is up to the application. */
    std::function<void (LibraryRecovery::Choice)> onLibraryRecovery;

    MainComponent& mainComponent() noexcept { return *content; }
    LibraryProblemNotice& libraryProblemNotice() noexcept { return *libraryNotice; }
    MiniPlayer* miniPlayer() noexcept { return mini.get(); }
    TrayIcon& trayIcon() noexcept { return *tray; }

private:
    void settingChanged (const juce::String& key) override;
    void timerCallback() override;
    void saveBounds();

    Player& player;
    MainComponent* content = nullptr; // owned as the window's content
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<MiniPlayer> mini;
    std::unique_ptr<LibraryProblemNotice> libraryNotice;
    SystemTheme systemTheme;
    bool systemDark = false;

    JUCE_DECLARE_NON_COPYABLE (MainWindow)
};
} // namespace zelvo

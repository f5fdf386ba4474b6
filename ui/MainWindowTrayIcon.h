#pragma once

#include "ui/MainWindow.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace zelvo
{
/** ZELVO's icon in the system tray: a click brings the window back; the
    right button opens a menu with the current song and the transport. */
class MainWindow::TrayIcon : public juce::SystemTrayIconComponent
{
public:
    TrayIcon (MainWindow& window, Player& player);
    ~TrayIcon() override;

    /** Docks the icon when a system tray has appeared since. */
    void showIfTrayAvailable();

    /** The menu the right button opens. */
    juce::PopupMenu buildMenu();

    void mouseDown (const juce::MouseEvent& e) override;

private:
    MainWindow& window;
    Player& player;
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE (TrayIcon)
};
} // namespace zelvo

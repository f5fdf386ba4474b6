#pragma once

#include "ui/MainWindow.h"
#include "ui/TrayDocking.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace zelvo
{
/** ZELVO's icon in the system tray: a click brings the window back; the
    right button opens a menu with the current song and the transport. The
    icon is offered to the running tray and shows only where the tray puts
    it; without a tray, or with one that does not take it, there is none. */
class MainWindow::TrayIcon : public juce::SystemTrayIconComponent
{
public:
    TrayIcon (MainWindow& window, Player& player);
    ~TrayIcon() override;

    /** Offers the icon to a system tray that has appeared since, and
        follows what the tray did with it. */
    void showIfTrayAvailable();

    /** True while a running tray really shows the icon, so that a hidden
        window can be brought back through it. */
    bool isDocked() const;

    /** The menu the right button opens. */
    juce::PopupMenu buildMenu();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void followTray();

    MainWindow& window;
    Player& player;
    juce::Image icon;
    TrayDocking docking { [this] { followTray(); } };

    JUCE_DECLARE_NON_COPYABLE (TrayIcon)
};
} // namespace zelvo

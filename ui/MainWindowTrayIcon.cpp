#include "ui/MainWindowTrayIcon.h"

#include "playback/Player.h"
#include "ui/SystemTray.h"
#include "ui/X11Connection.h"

#include <BinaryData.h>

namespace zelvo
{
namespace
{
constexpr int trayIconSize = 22;
} // namespace

MainWindow::TrayIcon::TrayIcon (MainWindow& mainWindow, Player& p)
    : window (mainWindow),
      player (p),
      icon (juce::ImageCache::getFromMemory (BinaryData::zelvoicon_png, BinaryData::zelvoicon_pngSize))
{
    setIconTooltip ("ZELVO");
    showIfTrayAvailable();
}

MainWindow::TrayIcon::~TrayIcon()
{
    // An open menu must not act on a window that is gone.
    juce::PopupMenu::dismissAllActiveMenus();
}

void MainWindow::TrayIcon::showIfTrayAvailable()
{
    if (! docking.isRequested() && systemTrayAvailable())
    {
        // A window of its own, left unmapped: the tray maps it where it
        // wants it. Trays size their icons; until one does, the usual size.
        setSize (trayIconSize, trayIconSize);
        if (! isOnDesktop())
            addToDesktop (0);
        docking.request (x11WindowOf (*this), trayIconSize);
    }
    followTray();
}

void MainWindow::TrayIcon::followTray()
{
    if (! docking.isRequested())
    {
        // The tray went away; the server would leave the icon floating.
        if (isVisible())
            setVisible (false);
        return;
    }

    // Shown by the tray: visible to the framework too, so that it is
    // painted and takes clicks.
    if (docking.isShown() && ! isVisible())
        setVisible (true);
    docking.keepInPlace();
}

bool MainWindow::TrayIcon::isDocked() const
{
    return docking.isShown();
}

void MainWindow::TrayIcon::paint (juce::Graphics& g)
{
    g.drawImage (icon, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

juce::PopupMenu MainWindow::TrayIcon::buildMenu()
{
    juce::PopupMenu menu;

    if (const auto song = player.currentSongInfo())
        menu.addSectionHeader (song->title + juce::String::fromUTF8 ("  \xc2\xb7  ")
                               + (song->artist.isNotEmpty() ? song->artist : juce::String ("Unknown artist")));

    auto& p = player;
    auto& w = window;
    menu.addItem (player.isPlaying() ? "Pause" : "Play", [&p] { p.togglePlay(); });
    menu.addItem ("Next", [&p] { p.next(); });
    menu.addItem ("Previous", [&p] { p.previous(); });
    menu.addSeparator();
    menu.addItem ("Show ZELVO", [&w] { w.bringToFront(); });
    menu.addItem ("Mini player", [&w] { w.toggleMiniPlayer(); });
    menu.addSeparator();
    menu.addItem ("Exit ZELVO", [] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
    return menu;
}

void MainWindow::TrayIcon::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        buildMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition());
    else
        window.bringToFront();
}
} // namespace zelvo

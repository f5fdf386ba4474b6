#include "ui/MainWindowTrayIcon.h"

#include "playback/Player.h"
#include "ui/SystemTray.h"

#include <BinaryData.h>

namespace zelvo
{
MainWindow::TrayIcon::TrayIcon (MainWindow& mainWindow, Player& p)
    : window (mainWindow), player (p)
{
    showIfTrayAvailable();
}

MainWindow::TrayIcon::~TrayIcon()
{
    // An open menu must not act on a window that is gone.
    juce::PopupMenu::dismissAllActiveMenus();
}

void MainWindow::TrayIcon::showIfTrayAvailable()
{
    if (shown || ! systemTrayAvailable())
        return;

    // Trays size their icons; until one does, the icon has the usual size
    // rather than none.
    setSize (22, 22);
    const auto icon = juce::ImageCache::getFromMemory (BinaryData::zelvoicon_png, BinaryData::zelvoicon_pngSize);
    setIconImage (icon, icon);
    setIconTooltip ("ZELVO");
    shown = true;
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

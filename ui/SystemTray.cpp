/*
 * Reports whether a tray manager owns the system-tray selection for the default screen of the
 * shared X11 display; with no display, false.
 */
#include "ui/SystemTray.h"

#include "ui/X11Connection.h"

#include <X11/Xlib.h>

namespace zelvo
{
bool systemTrayAvailable()
{
    auto* display = x11Display();
    if (display == nullptr)
        return false;

    const auto name = "_NET_SYSTEM_TRAY_S" + juce::String (DefaultScreen (display));
    const auto selection = XInternAtom (display, name.toRawUTF8(), False);
    return XGetSelectionOwner (display, selection) != None;
}
} // namespace zelvo

#include "StandInTray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace zelvo::test
{
StandInTray::StandInTray (const juce::String& displayName)
    : display (XOpenDisplay (displayName.toRawUTF8()))
{
    if (display == nullptr)
        return;

    const auto root = DefaultRootWindow (display);
    // The selection needs a window to own it; it is never shown.
    tray = XCreateSimpleWindow (display, root, 0, 0, 1, 1, 0, 0, 0);

    const auto selection = XInternAtom (display, ("_NET_SYSTEM_TRAY_S" + juce::String (DefaultScreen (display))).toRawUTF8(), False);
    XSetSelectionOwner (display, selection, tray, CurrentTime);
    XSync (display, False);

    if (XGetSelectionOwner (display, selection) != tray)
    {
        XDestroyWindow (display, tray);
        tray = 0;
    }
}

StandInTray::~StandInTray()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

std::optional<unsigned long> StandInTray::waitForIcon (int timeoutMs)
{
    if (tray == 0)
        return std::nullopt;

    const auto opcode = XInternAtom (display, "_NET_SYSTEM_TRAY_OPCODE", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            // SYSTEM_TRAY_REQUEST_DOCK is opcode 0; the icon's window comes with it.
            if (event.type != ClientMessage || event.xclient.message_type != opcode || event.xclient.data.l[1] != 0)
                continue;

            // A real tray takes the icon into a window of its own. The
            // framework's icon does not know it has a parent then and may move
            // itself by its screen position inside it; shown where it is, the
            // icon stays in view.
            const auto icon = (::Window) event.xclient.data.l[2];
            const auto area = iconArea();
            XMoveResizeWindow (display, icon, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight());
            XMapRaised (display, icon);
            XSync (display, False);
            return icon;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return std::nullopt;
}
} // namespace zelvo::test

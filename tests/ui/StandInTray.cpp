#include "StandInTray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace zelvo::test
{
StandInTray::StandInTray (const juce::String& displayName, Behaviour how)
    : display (XOpenDisplay (displayName.toRawUTF8())), behaviour (how)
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
            if (behaviour == Behaviour::embeds)
            {
                embed (icon);
            }
            else if (behaviour == Behaviour::shows)
            {
                const auto area = iconArea();
                XMoveResizeWindow (display, icon, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight());
                XMapRaised (display, icon);
            }
            XSync (display, False);
            return icon;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return std::nullopt;
}
void StandInTray::embed (unsigned long icon)
{
    // Trays of this kind make the icon as wide as its size hints ask, at
    // the moment they take it; an icon without hints gets 1 px.
    unsigned width = 1, height = 1;
    if (auto* hints = XAllocSizeHints())
    {
        long supplied = 0;
        if (XGetWMNormalHints (display, (::Window) icon, hints, &supplied) != 0 && (hints->flags & PMinSize) != 0)
        {
            width = (unsigned) std::max (1, hints->min_width);
            height = (unsigned) std::max (1, hints->min_height);
        }
        XFree (hints);
    }

    const auto area = iconArea();
    if (socket == 0)
    {
        socket = XCreateSimpleWindow (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                      (unsigned) area.getWidth(), (unsigned) area.getHeight(), 0, 0, 0x202020);
        XMapRaised (display, socket);
    }
    // Kept alive (back on the root window) should this tray end first.
    XAddToSaveSet (display, (::Window) icon);
    XReparentWindow (display, (::Window) icon, socket, 0, 0);
    XResizeWindow (display, (::Window) icon, width, height);
    XMapWindow (display, (::Window) icon);
}
} // namespace zelvo::test

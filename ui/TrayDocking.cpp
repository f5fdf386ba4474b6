/*
 * Docks one icon window in the running system tray over a private X connection, which the first
 * request() opens. request() writes the size hints and embedding properties, registers the
 * connection's socket with the event loop once, and sends the dock message to the tray owner.
 * isRequested() and isShown() ask the server on each call, and any event on the connection is
 * passed on to the change callback.
 */
#include "ui/TrayDocking.h"

#include <juce_events/juce_events.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zelvo
{
namespace
{
constexpr long requestDock = 0;   // SYSTEM_TRAY_REQUEST_DOCK
constexpr long xembedMapped = 1;  // XEMBED_MAPPED: the embedder maps the window

// The tray owns the selection named after the screen, e.g. _NET_SYSTEM_TRAY_S0 on screen 0; the
// result is None when no tray holds it.
Window trayOwner (Display* display)
{
    const auto name = "_NET_SYSTEM_TRAY_S" + juce::String (DefaultScreen (display));
    return XGetSelectionOwner (display, XInternAtom (display, name.toRawUTF8(), False));
}
} // namespace

TrayDocking::TrayDocking (std::function<void()> onChange) : changed (std::move (onChange))
{
}

// Clears alive first, so change callbacks already posted by drainEvents find it false and do
// nothing. The socket callback is removed before its connection closes.
TrayDocking::~TrayDocking()
{
    *alive = false;
    if (watchedFd >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (watchedFd);
    if (display != nullptr)
        XCloseDisplay (display);
}

bool TrayDocking::request (unsigned long iconWindow, int size)
{
    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    if (display == nullptr || iconWindow == 0)
        return false;

    const auto owner = trayOwner (display);
    if (owner == None)
        return false;

    const auto window = (Window) iconWindow;
    icon = iconWindow;
    tray = owner;

    // Everything a tray reads when it takes the icon is in place before it
    // is asked: a tray that finds no size hint docks the icon 1 px wide.
    if (auto* hints = XAllocSizeHints())
    {
        hints->flags = PMinSize | PBaseSize;
        hints->min_width = hints->min_height = size;
        hints->base_width = hints->base_height = size;
        XSetWMNormalHints (display, window, hints);
        XFree (hints);
    }
    const long embedInfo[] = { 0, xembedMapped }; // protocol version 0
    const auto xembedInfo = XInternAtom (display, "_XEMBED_INFO", False);
    XChangeProperty (display, window, xembedInfo, xembedInfo, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (embedInfo), 2);
    const long kdeDock = 1;
    const auto kwmDock = XInternAtom (display, "KWM_DOCKWINDOW", False);
    XChangeProperty (display, window, kwmDock, kwmDock, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&kdeDock), 1);
    XChangeProperty (display, window, XInternAtom (display, "_KDE_NET_WM_SYSTEM_TRAY_WINDOW_FOR", False), XA_WINDOW, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (&window), 1);

    // Told when the tray maps, unmaps or resizes the icon, or lets it go.
    XSelectInput (display, window, StructureNotifyMask);
    if (watchedFd < 0)
    {
        watchedFd = ConnectionNumber (display);
        juce::LinuxEventLoop::registerFdCallback (watchedFd, [this] (int) { readEvents(); });
    }

    XEvent event {};
    // A 32-bit client message to the tray owner that carries the time, the opcode and the icon
    // window in data words 0 to 2.
    event.xclient.type = ClientMessage;
    event.xclient.window = owner;
    event.xclient.message_type = XInternAtom (display, "_NET_SYSTEM_TRAY_OPCODE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = requestDock;
    event.xclient.data.l[2] = (long) window;
    XSendEvent (display, owner, False, NoEventMask, &event);
    // Sent and flushed now; drainEvents takes any events the round trip read off the socket.
    XSync (display, False);
    drainEvents();
    return true;
}

bool TrayDocking::isRequested() const
{
    // A tray that quit or was replaced since the request no longer owns the selection, which makes
    // this false until request is called again.
    return display != nullptr && tray != 0 && trayOwner (display) == (Window) tray;
}

bool TrayDocking::isShown() const
{
    if (display == nullptr || icon == 0 || ! isRequested())
        return false;

    XWindowAttributes attributes {};
    // Example: a tray that maps the icon 1 pixel wide fails against minimumSide 16, so the icon
    // counts as not shown.
    const bool shown = XGetWindowAttributes (display, (Window) icon, &attributes) != 0 && attributes.map_state == IsViewable
                       && attributes.width >= minimumSide && attributes.height >= minimumSide;
    drainEvents();
    return shown;
}

bool TrayDocking::takeEvents() const
{
    bool any = false;
    // Events are only counted, not read for their kind: any of them is news for the change
    // callback.
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
        any = true;
    }
    return any;
}

void TrayDocking::keepInPlace()
{
    if (display == nullptr || icon == 0)
        return;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The parent tells whether the icon was reparented: a parent other than the root means a tray
    // holds it.
    if (XQueryTree (display, (Window) icon, &root, &parent, &children, &count) == 0)
        return;
    if (children != nullptr)
        XFree (children);

    XWindowAttributes attributes {};
    if (parent != root && XGetWindowAttributes (display, (Window) icon, &attributes) != 0
        && (attributes.x != 0 || attributes.y != 0))
    {
        XMoveWindow (display, (Window) icon, 0, 0);
        XFlush (display);
    }
}

bool TrayDocking::drainEvents() const
{
    // A round trip may have read events off the socket, which then never
    // wakes the message loop for them: news for whoever follows the icon.
    const bool any = takeEvents();
    // Posted rather than called, since this can run inside a query such as isShown. The weak flag
    // drops the call once the object is destroyed.
    if (any && changed != nullptr)
        juce::MessageManager::callAsync ([weak = std::weak_ptr<bool> (alive), this] {
            if (auto living = weak.lock(); living != nullptr && *living && changed != nullptr)
                changed();
        });
    return any;
}

void TrayDocking::readEvents()
{
    // Woken by the socket: whatever it brought is answered now.
    if (takeEvents() && changed != nullptr)
        changed();
}
} // namespace zelvo

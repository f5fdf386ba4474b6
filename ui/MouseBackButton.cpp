#include "ui/MouseBackButton.h"

#include "ui/X11Connection.h"

#include <X11/Xlib.h>

#include <map>

namespace zelvo
{
namespace
{
constexpr unsigned int backButton = 8;

// A connection for the grabbed button alone: nothing else reads its events,
// so every press arrives through its file descriptor. It stays open until
// the process ends: closing it later than the framework's own would report
// any late error to Xlib's default handler, which ends the process.
Display* grabDisplay()
{
    static Display* const connection = XOpenDisplay (nullptr);
    return connection;
}

std::map<unsigned long, MouseBackButton*>& watchers()
{
    static std::map<unsigned long, MouseBackButton*> all;
    return all;
}

bool listening = false;
} // namespace

MouseBackButton::MouseBackButton (std::function<void()> callback)
    : onBack (std::move (callback))
{
}

MouseBackButton::~MouseBackButton()
{
    release();
}

void MouseBackButton::watch (juce::Component& component)
{
    const auto newWindow = x11WindowOf (component);
    if (newWindow == window)
        return;

    release();

    auto* display = grabDisplay();
    if (display == nullptr || newWindow == 0)
        return;

    if (! listening)
    {
        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [] (int) { dispatchEvents(); });
        listening = true;
    }

    // The grab hands presses of this button in this window to our connection;
    // nobody else has a use for them.
    XGrabButton (display, backButton, AnyModifier, (Window) newWindow, False,
                 ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None, None);
    XSync (display, False);

    window = newWindow;
    watchers()[window] = this;
}

void MouseBackButton::release()
{
    if (window == 0)
        return;

    watchers().erase (window);
    if (auto* display = grabDisplay())
    {
        XUngrabButton (display, backButton, AnyModifier, (Window) window);
        // Any error (the window may already be gone) is dealt with now,
        // while the framework's error handler is in place.
        XSync (display, False);
    }
    window = 0;
}

void MouseBackButton::dispatchEvents()
{
    auto* display = grabDisplay();

    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);

        if (event.type != ButtonRelease || event.xbutton.button != backButton)
            continue;

        const auto found = watchers().find ((unsigned long) event.xbutton.window);
        if (found != watchers().end() && found->second->onBack != nullptr)
            found->second->onBack();
    }
}
} // namespace zelvo

#include "ui/MouseBackButton.h"

#include "ui/X11Connection.h"

#include <X11/Xlib.h>

#include <map>
#include <memory>

namespace zelvo
{
namespace
{
constexpr unsigned int backButton = 8;

struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

// A connection for the grabbed button alone: nothing else reads its events,
// so every press arrives through its file descriptor.
Display* grabDisplay()
{
    static std::unique_ptr<Display, DisplayCloser> connection (XOpenDisplay (nullptr));
    return connection.get();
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
    XFlush (display);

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
        XFlush (display);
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

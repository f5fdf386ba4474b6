#include "ui/WindowTheme.h"

#include "ui/Theme.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <memory>

namespace zelvo
{
namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

// A connection of our own: the framework keeps its display to itself. Window
// properties live on the server, so whichever connection sets them, the
// window manager sees them.
Display* display()
{
    static std::unique_ptr<Display, DisplayCloser> connection (XOpenDisplay (nullptr));
    return connection.get();
}

Window windowOf (juce::Component& component)
{
    auto* peer = component.getTopLevelComponent()->getPeer();
    return peer != nullptr ? (Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0;
}

Atom atom (Display* d, const char* name)
{
    return XInternAtom (d, name, False);
}
} // namespace

void applyWindowTheme (juce::Component& component)
{
    auto* d = display();
    const auto window = windowOf (component);
    if (d == nullptr || window == 0)
        return;

    const char* variant = Theme::get().isDark() ? "dark" : "light";
    XChangeProperty (d, window, atom (d, "_GTK_THEME_VARIANT"), atom (d, "UTF8_STRING"), 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (variant), (int) std::strlen (variant));
    XSync (d, False);
}

} // namespace zelvo

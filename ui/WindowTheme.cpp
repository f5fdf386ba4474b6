#include "ui/WindowTheme.h"

#include "ui/Theme.h"
#include "ui/WindowIcon.h"
#include "ui/X11Connection.h"

#include <X11/Xlib.h>

#include <cstring>

namespace zelvo
{
void applyWindowTheme (juce::Component& component)
{
    auto* display = x11Display();
    const auto window = (Window) x11WindowOf (component);
    if (display == nullptr || window == 0)
        return;

    const char* variant = Theme::get().isDark() ? "dark" : "light";
    XChangeProperty (display, window, XInternAtom (display, "_GTK_THEME_VARIANT", False),
                     XInternAtom (display, "UTF8_STRING", False), 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (variant), (int) std::strlen (variant));

    // Every top-level window comes here once it is on screen: the place to
    // give it the program's icon too, for task bars and title bars.
    applyWindowIcon (component);
    // Round trip, so that the window manager (and anyone else) sees it now.
    XSync (display, False);
}
} // namespace zelvo

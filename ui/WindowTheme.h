#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo
{
/** Asks the window manager to draw the title bar of the component's window
    in the current theme: the X11 property _GTK_THEME_VARIANT set to "dark"
    or "light"; also gives the window the program's icon. Does nothing while
    the component has no window. */
void applyWindowTheme (juce::Component& component);
} // namespace zelvo

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct _XDisplay;

namespace zelvo
{
/** ZELVO's own connection to the X server, for the few window-manager
    conversations the framework does not hold: the title-bar variant and the
    system tray's presence. Window properties and selections live on the
    server, so they apply whichever connection made them. Opened on first
    use; null without an X server. Message thread only. */
::_XDisplay* x11Display();

/** The X window of the component's top-level window, or 0 while it has none. */
unsigned long x11WindowOf (juce::Component& component);
} // namespace zelvo

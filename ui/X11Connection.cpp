#include "ui/X11Connection.h"

#include <X11/Xlib.h>

namespace zelvo
{
::_XDisplay* x11Display()
{
    // Open until the process ends: closed after the framework's connection,
    // a late error would reach Xlib's default handler, which ends the process.
    static Display* const connection = XOpenDisplay (nullptr);
    return connection;
}

unsigned long x11WindowOf (juce::Component& component)
{
    auto* peer = component.getTopLevelComponent()->getPeer();
    return peer != nullptr ? (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0;
}
} // namespace zelvo

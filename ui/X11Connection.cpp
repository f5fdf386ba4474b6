#include "ui/X11Connection.h"

#include <X11/Xlib.h>

#include <memory>

namespace zelvo
{
namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};
} // namespace

::_XDisplay* x11Display()
{
    static std::unique_ptr<Display, DisplayCloser> connection (XOpenDisplay (nullptr));
    return connection.get();
}

unsigned long x11WindowOf (juce::Component& component)
{
    auto* peer = component.getTopLevelComponent()->getPeer();
    return peer != nullptr ? (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0;
}
} // namespace zelvo

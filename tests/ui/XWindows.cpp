/*
 * Implements XWindows on Xlib, with one Display connection opened in the constructor, closed in
 * the destructor, and used by every query. Window lists are the root window's direct children from
 * XQueryTree. Names and icons are read with XGetWindowProperty, and each buffer Xlib hands back is
 * freed. Close requests and wake-ups are client messages sent to the window and flushed at once,
 * as a window manager would send them.
 */
#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zelvo::test
{
namespace
{
Atom atom (Display* display, const char* name)
{
    // With only_if_exists False, the server creates the atom when it is missing, which
    // createWindowManagerAtoms relies on.
    return XInternAtom (display, name, False);
}

// Lists only the direct children of parent, bottom of the stacking order first. If the query
// fails, into is left unchanged.
void collect (Display* display, ::Window parent, std::vector<::Window>& into)
{
    ::Window root = 0, parentOfParent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
        into.push_back (children[i]);
    if (children != nullptr)
        XFree (children);
}

// Returning lets the process carry on; Xlib's default handler would end it.
int ignore (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void XWindows::ignoreErrors()
{
    XSetErrorHandler (ignore);
}

// An empty name passes nullptr so that Xlib reads $DISPLAY. display stays null when the connection
// fails, and isConnected reports that.
XWindows::XWindows (const juce::String& displayName)
    : display (XOpenDisplay (displayName.isEmpty() ? nullptr : displayName.toRawUTF8()))
{
}

XWindows::~XWindows()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

std::vector<XWindows::Window> XWindows::windowsNamed (const juce::String& title, bool mappedOnly)
{
    std::vector<Window> found;
    if (display == nullptr)
        return found;

    std::vector<::Window> topLevel;
    collect (display, DefaultRootWindow (display), topLevel);

    for (const auto window : topLevel)
    {
        // The framework names windows in UTF-8, which XFetchName does not read.
        auto name = textProperty (window, "_NET_WM_NAME");
        if (! name.has_value())
            name = textProperty (window, "WM_NAME");

        // A window with no name never matches, because a present optional never equals an empty
        // one.
        if (name == std::optional<juce::String> (title) && (! mappedOnly || isMapped (window)))
            found.push_back (window);
    }
    return found;
}

std::vector<XWindows::Window> XWindows::mappedWindows()
{
    std::vector<::Window> topLevel;
    if (display != nullptr)
        collect (display, DefaultRootWindow (display), topLevel);

    std::vector<Window> mapped;
    for (const auto window : topLevel)
        if (isMapped (window))
            mapped.push_back (window);
    return mapped;
}

std::optional<juce::String> XWindows::textProperty (Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<juce::String> value;

    // At most 256 units of 32 bits, which is 1024 bytes, are read, so longer text is cut short.
    // Only format 8 gives a value.
    if (XGetWindowProperty (display, window, atom (display, name), 0, 256, False, AnyPropertyType,
                            &type, &format, &count, &remaining, &data) == Success
        && data != nullptr && format == 8)
        value = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);

    // Xlib may allocate data even when the format is rejected, so it is freed either way.
    if (data != nullptr)
        XFree (data);
    return value;
}

std::vector<unsigned long> XWindows::numbersProperty (Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;

    // A limit of 1<<22 values lets a full set of icon pictures through in one read.
    if (XGetWindowProperty (display, window, atom (display, name), 0, 1L << 22, False, AnyPropertyType,
                            &type, &format, &count, &remaining, &data) == Success
        && data != nullptr && format == 32)
    {
        // Xlib hands format 32 data over as longs.
        const auto* numbers = reinterpret_cast<const unsigned long*> (data);
        values.assign (numbers, numbers + count);
    }

    if (data != nullptr)
        XFree (data);
    return values;
}

std::vector<std::pair<int, int>> XWindows::iconSizes (Window window)
{
    const auto values = numbersProperty (window, "_NET_WM_ICON");
    std::vector<std::pair<int, int>> sizes;
    for (size_t at = 0; at + 2 <= values.size();)
    {
        const auto width = values[at], height = values[at + 1];
        // Each picture needs 2 + width*height values. For example, 16x16 takes 258 values, and the
        // next picture starts at 258. A zero size, or a picture that runs past the end, makes the
        // whole result empty rather than partial.
        if (width == 0 || height == 0 || at + 2 + width * height > values.size())
            return {}; // damaged: not what a task bar could read
        sizes.emplace_back ((int) width, (int) height);
        at += 2 + width * height;
    }
    return sizes;
}

bool XWindows::isMapped (Window window)
{
    XWindowAttributes attributes {};
    // IsViewable needs the window and all its ancestors mapped. A window that cannot be looked up
    // counts as unmapped.
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

juce::Rectangle<int> XWindows::bounds (Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    int x = 0, y = 0;
    ::Window child = 0;
    // Position is taken relative to the root, because the attributes' x and y are relative to the
    // parent, which may be a window manager's frame.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

void XWindows::createWindowManagerAtoms()
{
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        atom (display, name);
    // XSync makes sure the atoms exist on the server before the program starts and looks them up.
    XSync (display, False);
}

void XWindows::wakeUp (Window window)
{
    sendMessage (window, "_ZELVO_TEST_WAKE_UP", 0);
}

void XWindows::requestClose (Window window)
{
    // This is the ICCCM close request: a WM_PROTOCOLS message with WM_DELETE_WINDOW in the first
    // slot and a time in the second.
    sendMessage (window, "WM_PROTOCOLS", (long) atom (display, "WM_DELETE_WINDOW"));
}

void XWindows::sendMessage (Window window, const char* type, long data)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom (display, type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = data;
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask with propagate False delivers the event to the client that created the
    // window.
    XSendEvent (display, window, False, NoEventMask, &event);
    // Flushed now, because the caller may then only wait and make no more Xlib calls.
    XFlush (display);
}
} // namespace zelvo::test

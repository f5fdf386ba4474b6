#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

struct _XDisplay;

namespace zelvo::test
{
/** A connection to an X server for looking at and poking windows the way a
    window manager or a user would. */
class XWindows
{
public:
    /** Connects to the named display, or to $DISPLAY when empty. */
    explicit XWindows (const juce::String& displayName = {});
    ~XWindows();

    XWindows (const XWindows&) = delete;
    XWindows& operator= (const XWindows&) = delete;

    bool isConnected() const noexcept { return display != nullptr; }

    /** Makes X errors of this process harmless, as the framework does in the
        program itself. Needed before a test opens windows on a server without
        a window manager, where atoms the framework asks about do not exist. */
    static void ignoreErrors();

    using Window = unsigned long;

    /** Top-level windows whose WM_NAME is the title; only mapped ones unless asked. */
    std::vector<Window> windowsNamed (const juce::String& title, bool mappedOnly = true);

    /** Every mapped top-level window. */
    std::vector<Window> mappedWindows();

    /** A text property of the window ("_GTK_THEME_VARIANT"), if set. */
    std::optional<juce::String> textProperty (Window window, const char* name);

    /** The values of a property of 32-bit numbers ("_NET_WM_ICON"); empty when not set. */
    std::vector<unsigned long> numbersProperty (Window window, const char* name);

    /** The sizes (width, height) of the pictures in the window's _NET_WM_ICON. */
    std::vector<std::pair<int, int>> iconSizes (Window window);

    bool isMapped (Window window);

    /** Position on the screen and size. */
    juce::Rectangle<int> bounds (Window window);

    /** Creates the atoms a window manager would have created by the time a
        program starts. The framework looks them up once, without creating
        them, and ignores close requests and window states without them. */
    void createWindowManagerAtoms();

    /** Sends the window's owner a message it has no use for. The framework
        leaves X events that it read while waiting for a reply in its queue
        until more arrive on its connection; on a desktop something always
        comes along soon, on a bare test screen this does. */
    void wakeUp (Window window);

    /** What the window manager sends when the user clicks the close button. */
    void requestClose (Window window);

private:
    void sendMessage (Window window, const char* type, long data);

    ::_XDisplay* display = nullptr;
};
} // namespace zelvo::test

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zelvo
{
/** Reports presses of the mouse's back button (X button 8) inside one
    window. The framework passes only the left, middle and right buttons on,
    so the button is grabbed on the window directly. */
class MouseBackButton
{
public:
    explicit MouseBackButton (std::function<void()> onBack);
    ~MouseBackButton();

    /** Watches the window the component is in now; call again whenever the
        component moves to another window or its window is recreated. */
    void watch (juce::Component& component);

    /** Stops watching. */
    void release();

    /** Called on the message thread when the button is released. */
    std::function<void()> onBack;

private:
    static void dispatchEvents();

    unsigned long window = 0;

    JUCE_DECLARE_NON_COPYABLE (MouseBackButton)
};
} // namespace zelvo

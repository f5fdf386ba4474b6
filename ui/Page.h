#pragma once

#include "ui/Route.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zelvo
{
/** One page of the main window. Shown with the request that named it; reads
    what it shows afresh every time it is shown. */
class Page : public juce::Component
{
public:
    /** Takes what the request names (pages with arguments override this)
        and refreshes. */
    virtual void show (const Route& route);

    /** Re-reads what the page shows. */
    virtual void refresh() {}

    /** The control that takes the keys when the window gets the keyboard
        focus while this page shows; none by default. */
    virtual juce::Component* keyboardFocusTarget() { return nullptr; }

protected:
    /** Places the header: its title area at the top of the bounds and the
        visible controls right-aligned in it, the last one rightmost.
        Returns the bounds below the header. */
    juce::Rectangle<int> layoutHeader (juce::Rectangle<int> bounds, const std::vector<juce::Component*>& controls);

    /** Draws the title (and the subtitle beside it) in the title area. */
    void paintHeader (juce::Graphics& g, const juce::String& title, const juce::String& subtitle);

    juce::Rectangle<int> getTitleArea() const noexcept { return titleArea; }

private:
    juce::Rectangle<int> titleArea;
};
} // namespace zelvo

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zelvo
{
class Player;

/** The small window that stands in for the main window on request: the
    current song and its controls, optionally above every other window.
    Remembers where it was. */
class MiniPlayer : public juce::DocumentWindow
{
public:
    class Content;

    /** onClose is called by the close button and by "Back to the full
        window"; it is expected to destroy this window (later, not from
        inside the call). */
    MiniPlayer (Player& player, std::function<void()> onClose);

    /** Writes the bounds to "mini.bounds". */
    ~MiniPlayer() override;

    /** Keeps the window above others, or not, as "mini.alwaysOnTop" says. */
    void applyAlwaysOnTopSetting();

    void closeButtonPressed() override;

    /** The bounds "mini.bounds" asks for: its rectangle when it has a size,
        else a 380 x 170 window centred on the screen. */
    static juce::Rectangle<int> boundsFromSetting (const juce::String& text, juce::Rectangle<int> screenArea);

    /** The text stored in "mini.bounds" for these bounds. */
    static juce::String boundsToSetting (juce::Rectangle<int> bounds);

private:
    Player& player;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE (MiniPlayer)
};
} // namespace zelvo

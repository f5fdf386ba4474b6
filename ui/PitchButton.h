#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo
{
class Player;

/** The player bar's speed button: the speed glyph and, away from normal
    speed, the change in per cent. A click opens the pitch panel in a
    call-out pointing at the button. */
class PitchButton : public juce::Button
{
public:
    explicit PitchButton (Player& player);

    /** The speed's distance from normal in whole per cent, halves to even. */
    static int percentFor (double speed);

    /** "+3%", "-2%" or "0%". */
    static juce::String speedText (int percent);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    /** Opens the pitch panel in a call-out pointing at the button. */
    void showPanel();

    /** The panel's call-out, while one is open. */
    juce::CallOutBox* openPanel() const { return callOut.getComponent(); }

private:
    Player& player;
    juce::Component::SafePointer<juce::CallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE (PitchButton)
};
} // namespace zelvo

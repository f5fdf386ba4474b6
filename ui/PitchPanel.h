#pragma once

#include "ui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo
{
class Player;

/** The speed slider (0.5 ... 1.5, snapping to normal within 1.5 %), the
    keylock switch and "Reset", in the call-out of the pitch button. Follows
    changes made elsewhere (the settings page, media keys) while it is open. */
class PitchPanel : public juce::Component,
                   private juce::Timer
{
public:
    explicit PitchPanel (Player& player);
    ~PitchPanel() override;

    /** The speed a slider value sets: normal within 1.5 % of it. */
    static double snappedRate (double sliderValue);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider& speedSlider() noexcept { return slider; }
    IconButton& keylockButton() noexcept { return keylock; }
    juce::TextButton& resetButton() noexcept { return reset; }

    /** Reads the speed and keylock again. */
    void refresh();

private:
    void timerCallback() override;

    Player& player;
    juce::Slider slider { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    IconButton keylock;
    juce::TextButton reset { "Reset" };

    JUCE_DECLARE_NON_COPYABLE (PitchPanel)
};
} // namespace zelvo

#pragma once

#include "playback/Equaliser.h"
#include "playback/Player.h"
#include "ui/Page.h"
#include "ui/PillButton.h"

#include <array>
#include <memory>

namespace zelvo
{
class Navigator;

/** Shows and edits the ten-band equaliser through the player: the on/off
    switch, the preset chooser, "Reset", the drawn frequency response and one
    vertical slider per band. What is set is heard at the next audio block. */
class EqualiserPage : public Page,
                      private juce::ChangeListener,
                      private Player::Listener
{
public:
    EqualiserPage (Player& player, Navigator& navigator);
    ~EqualiserPage() override;

    /** Reads the equaliser and "eq.preset" again; a slider being dragged keeps its value. */
    void refresh() override;

    juce::ToggleButton& enabledToggle() noexcept { return enabled; }
    juce::ComboBox& presetBox() noexcept { return presetChooser; }
    PillButton& resetButton() noexcept { return reset; }
    juce::Slider& bandSlider (int band) { return *sliders[(size_t) band]; }
    juce::Rectangle<int> graph() const noexcept { return graphArea; }
    juce::Rectangle<int> sliderBounds() const noexcept { return sliderArea; }

    /** The band's label under its slider: "32" ... "500", then "1k" ... "16k". */
    static juce::String bandLabel (double frequency);
    /** A gain as shown above its slider: one decimal, "+" before positive values. */
    static juce::String gainLabel (double dB);

    /** The y of a gain in dB inside the graph (±15 dB reach half its height less 12). */
    static float graphY (juce::Rectangle<float> graph, float dB);
    /** The x of a frequency inside the graph, 20 Hz ... 20 kHz on a logarithmic axis. */
    static float graphX (juce::Rectangle<float> graph, double frequency);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void optionsChanged() override;
    void bandMoved (int band);
    Equaliser::Gains shownGains() const;
    void paintGraph (juce::Graphics& g);

    Player& player;
    Navigator& navigator;
    juce::ToggleButton enabled { "Equaliser on" };
    juce::ComboBox presetChooser;
    PillButton reset;
    std::array<std::unique_ptr<juce::Slider>, Equaliser::numBands> sliders;
    juce::Rectangle<int> graphArea, sliderArea;

    JUCE_DECLARE_NON_COPYABLE (EqualiserPage)
};
} // namespace zelvo

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo
{
class Player;

/** The seek bar along the bottom of the player bar: the song's waveform
    (or a plain track until it has been made) with the played part in the
    progress colour, the playhead, and under the mouse a line with the time
    at that point. A click or a drag seeks once, when the button is let go. */
class WaveformSeekBar : public juce::Component
{
public:
    explicit WaveformSeekBar (Player& player);

    /** Reads the position and length; repaints only when what is drawn moved. */
    void update();

    /** The waveform column under the x of the bar (3 pixels each), its two
        heights in pixels and whether it counts as played. */
    struct Column
    {
        juce::Rectangle<float> peak, rms;
        bool played = false;
    };
    std::vector<Column> columns() const;

    double shownPosition() const noexcept { return position; }
    double shownLength() const noexcept { return length; }
    bool isDragging() const noexcept { return dragging; }
    int hoverPosition() const noexcept { return hoverX; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    double secondsAt (int x) const;
    float playheadX() const;

    Player& player;
    double position = 0.0;
    double length = 0.0;
    int hoverX = -1;
    bool dragging = false;
    double dragPosition = 0.0;

    JUCE_DECLARE_NON_COPYABLE (WaveformSeekBar)
};
} // namespace zelvo

/*
 * A vertical speed slider, a keylock switch and a reset button that write straight to the Player.
 * A 10 Hz timer re-reads the player, so the controls follow changes made elsewhere. The heading
 * and the normal-speed marker are painted from the player's rate.
 */
#include "ui/PitchPanel.h"

#include "playback/Player.h"
#include "ui/Icons.h"
#include "ui/PitchButton.h"
#include "ui/Theme.h"

#include <cmath>

namespace zelvo
{
namespace
{
// Slider values within this distance of 1.0 play at exactly normal speed; with the 0.01 step, that
// catches 0.99 and 1.01.
constexpr double normalSnap = 0.015;
} // namespace

PitchPanel::PitchPanel (Player& p)
    : player (p), keylock (Icons::lock, "Keylock")
{
    slider.setRange (0.5, 1.5, 0.01);
    slider.setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::altModifier);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // Set without notification, so opening the panel does not write the rate back to the player.
    slider.setValue (player.rate(), juce::dontSendNotification);
    slider.onValueChange = [this] {
        player.setRate (snappedRate (slider.getValue()));
        repaint();
    };
    addAndMakeVisible (slider);

    keylock.setWantsKeyboardFocus (false);
    keylock.onClick = [this] {
        player.setKeylock (! player.isKeylockOn());
        refresh();
    };
    addAndMakeVisible (keylock);

    reset.setWantsKeyboardFocus (false);
    // The async notification runs onValueChange afterwards, which sets the player's rate through
    // snappedRate.
    reset.onClick = [this] { slider.setValue (1.0, juce::sendNotificationAsync); };
    addAndMakeVisible (reset);

    refresh();
    startTimerHz (10);
}

PitchPanel::~PitchPanel() = default;

double PitchPanel::snappedRate (double sliderValue)
{
    return std::abs (sliderValue - 1.0) < normalSnap ? 1.0 : sliderValue;
}

void PitchPanel::timerCallback()
{
    refresh();
}

void PitchPanel::refresh()
{
    const double rate = player.rate();
    // Skipped while the slider is held, so the timer does not fight a drag; the tolerance avoids
    // resetting an equal value.
    if (! slider.isMouseButtonDown() && std::abs (slider.getValue() - rate) > 1e-6)
        slider.setValue (rate, juce::dontSendNotification);

    const bool on = player.isKeylockOn();
    keylock.setIcon (on ? Icons::lock : Icons::lockOpen);
    keylock.setActive (on);
    keylock.setTooltip (on ? "Keylock on: speed changes keep the pitch"
                           : "Keylock off: pitch follows speed, like a turntable");
    // Reset is enabled only when the rate rounds to a non-zero per cent.
    reset.setEnabled (PitchButton::percentFor (rate) != 0);
    repaint();
}

void PitchPanel::resized()
{
    auto area = getLocalBounds();
    // The top 30 px hold the painted speed text; the bottom 72 hold the 34 px keylock row, a 6 px
    // gap and the 26 px reset row.
    area.removeFromTop (30);
    auto bottom = area.removeFromBottom (72);
    slider.setBounds (area.withSizeKeepingCentre (40, area.getHeight()));

    keylock.setBounds (bottom.removeFromTop (34).withSizeKeepingCentre (32, 32));
    bottom.removeFromTop (6);
    reset.setBounds (bottom.removeFromTop (26).withSizeKeepingCentre (64, 26));
}

void PitchPanel::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();

    g.setColour (palette.accent);
    g.setFont (theme.font (14.0f, FontWeight::SemiBold));
    g.drawText (PitchButton::speedText (PitchButton::percentFor (player.rate())),
                getLocalBounds().withHeight (28), juce::Justification::centred, false);

    // Where normal speed sits on the slider.
    const auto y = (float) slider.getY() + (float) slider.getPositionOfValue (1.0);
    g.setColour (palette.text.withAlpha (0.2f));
    g.fillRoundedRectangle (juce::Rectangle<float> (18.0f, 2.0f).withCentre ({ (float) getWidth() * 0.5f, y }), 1.0f);
}
} // namespace zelvo

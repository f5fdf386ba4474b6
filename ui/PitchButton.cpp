/*
 * Draws the speed glyph, plus the signed per-cent change when the player's rate is off normal, and
 * opens a PitchPanel in a call-out on click. The label is recomputed from player.rate() on every
 * paint.
 */
#include "ui/PitchButton.h"

#include "playback/Player.h"
#include "ui/Icons.h"
#include "ui/PitchPanel.h"
#include "ui/Theme.h"

#include <cmath>

namespace zelvo
{
PitchButton::PitchButton (Player& p) : juce::Button ("Pitch"), player (p)
{
    setTooltip ("Adjust playback speed");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    onClick = [this] { showPanel(); };
}

// Worked: a rate of 1.03 gives 3, and 0.98 gives -2.
int PitchButton::percentFor (double speed)
{
    // nearbyint rounds in the default mode: to nearest, halves to even.
    return (int) std::nearbyint ((speed - 1.0) * 100.0);
}

juce::String PitchButton::speedText (int percent)
{
    // Only positive values get an explicit plus sign; negative numbers already carry their minus,
    // and zero shows as 0%.
    return percent > 0 ? "+" + juce::String (percent) + "%" : juce::String (percent) + "%";
}

void PitchButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    const int percent = percentFor (player.rate());

    // Accent marks a changed speed; at normal speed the glyph is dimmed text, a little brighter on
    // hover.
    const auto colour = percent != 0 ? palette.accent : palette.text.withAlpha (highlighted ? 0.85f : 0.6f);
    const auto bounds = getLocalBounds().toFloat();
    const auto square = bounds.withWidth (bounds.getHeight());
    drawIcon (g, Icons::speed, square.reduced (bounds.getHeight() * 0.22f), colour);

    if (percent != 0)
    {
        g.setColour (colour);
        g.setFont (theme.font (10.0f, FontWeight::SemiBold));
        g.drawText (speedText (percent), bounds.withTrimmedLeft (square.getWidth()), juce::Justification::centredLeft, false);
    }
}

void PitchButton::showPanel()
{
    auto panel = std::make_unique<PitchPanel> (player);
    panel->setSize (96, 250);
    // A window of its own, so that it may reach beyond the main window.
    callOut = &juce::CallOutBox::launchAsynchronously (std::move (panel), getScreenBounds(), nullptr);
}
} // namespace zelvo

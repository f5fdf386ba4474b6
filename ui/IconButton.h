#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo
{
/** A round button showing one icon glyph. Plain buttons show only the glyph
    (and a faint circle under the mouse); filled ones sit on an accent disc. */
class IconButton : public juce::Button
{
public:
    /** The name is also the tooltip. */
    IconButton (int codePoint, const juce::String& name);

    void setIcon (int codePoint);
    int getIcon() const noexcept { return icon; }

    /** Glyph size as a share of the button's smaller side (0.6 by default). */
    void setIconScale (float scale);
    float getIconScale() const noexcept { return iconScale; }

    void setFilled (bool shouldBeFilled);
    bool isFilled() const noexcept { return filled; }

    /** Shows the glyph in the accent colour, as a toggled-on button does. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int icon;
    float iconScale = 0.6f;
    bool filled = false;
    bool active = false;
};
} // namespace zelvo

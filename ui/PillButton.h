#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zelvo
{
/** A rounded "pill" button with an optional leading icon and a text.
    Primary pills are filled with the accent colour. */
class PillButton : public juce::Button
{
public:
    explicit PillButton (const juce::String& buttonText, std::optional<int> iconCodePoint = std::nullopt);

    void setIcon (std::optional<int> iconCodePoint);
    std::optional<int> getIcon() const noexcept { return icon; }

    void setPrimary (bool shouldBePrimary);
    bool isPrimary() const noexcept { return primary; }

    /** The width that shows the whole text: text width + 64 with an icon,
        + 38 without; 36 for a pill without text. */
    int idealWidth() const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::optional<int> icon;
    bool primary = false;
};
} // namespace zelvo

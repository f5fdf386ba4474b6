#pragma once

#include "ui/FontWeight.h"
#include "ui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace zelvo
{
/** Restyles the framework's stock widgets with the current palette and the
    program's typeface. Holds one typeface per FontWeight. */
class ZelvoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZelvoLookAndFeel();

    void setTypeface (FontWeight weight, juce::Typeface::Ptr typeface);
    juce::Typeface::Ptr getTypeface (FontWeight weight) const;

    /** A font of the given height in the typeface of that weight. */
    juce::Font font (float height, FontWeight weight) const;

    /** Makes the palette current: the colours the drawing code uses and
        every framework colour id that the stock widgets read. */
    void applyPalette (const Palette& palette);
    const Palette& getPalette() const noexcept { return palette; }

    // LookAndFeel
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Text editors
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // Alert windows
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    // Combo boxes
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Labels
    juce::Font getLabelFont (juce::Label&) override;

    // Sliders
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

private:
    void setPaletteColourIds();

    std::array<juce::Typeface::Ptr, 4> typefaces;
    Palette palette;
};
} // namespace zelvo

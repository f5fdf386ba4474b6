/*
 * Draws the program's widgets from a copy of the palette and one face per FontWeight. applyPalette
 * copies the palette, lets setColourScheme fill the framework's colour ids, then overwrites the
 * ids listed in setPaletteColourIds. Draw methods read either those ids through the component or
 * the palette copy directly, so both follow the same palette. font() builds fonts from the stored
 * faces, and getTypefaceForFont routes the default sans-serif, and fonts that name a stored face,
 * back to them. setTypeface sets faces one weight at a time and clears the framework's typeface
 * cache so later lookups see the new face.
 */
#include "ui/ZelvoLookAndFeel.h"

namespace zelvo
{
namespace
{
// Scales the divider's alpha; with factor 2, a divider at alpha 0.2 draws at 0.4.
juce::Colour strongerOutline (const juce::Colour& divider, float factor)
{
    return divider.withMultipliedAlpha (factor);
}
} // namespace

// Starts on the dark palette, the same one a new Theme shows first.
ZelvoLookAndFeel::ZelvoLookAndFeel()
{
    applyPalette (Palette::dark());
}

void ZelvoLookAndFeel::setTypeface (FontWeight weight, juce::Typeface::Ptr typeface)
{
    // One slot per weight, indexed by the weight's value; a null face sends font() to its
    // fallback.
    typefaces[(size_t) weight] = std::move (typeface);
    // Fonts already resolved through the cache would keep the old face.
    juce::Typeface::clearTypefaceCache();
}

juce::Typeface::Ptr ZelvoLookAndFeel::getTypeface (FontWeight weight) const
{
    return typefaces[(size_t) weight];
}

juce::Font ZelvoLookAndFeel::font (float height, FontWeight weight) const
{
    // Without a stored face, SemiBold and heavier weights fall back to the default font in bold,
    // and lighter ones to plain.
    if (auto typeface = getTypeface (weight))
        return juce::Font (typeface).withHeight (height);

    return juce::Font (height, weight >= FontWeight::SemiBold ? juce::Font::bold : juce::Font::plain);
}

//==============================================================================
void ZelvoLookAndFeel::applyPalette (const Palette& newPalette)
{
    // The draw methods read this copy directly, for example for button and slider fills.
    palette = newPalette;

    // The scheme rewrites most colour ids, so it goes first and the program's
    // own values are set over it.
    setColourScheme ({ palette.background,            // window background
                       palette.field,                 // widget background
                       palette.surface,               // menu background
                       palette.divider,               // outline
                       palette.text,                  // default text
                       palette.accent,                // default fill
                       palette.text,                  // highlighted text
                       palette.accent.withAlpha (0.3f), // highlighted fill
                       palette.text });               // menu text
    // Overwrites the scheme's values for the ids the program sets itself.
    setPaletteColourIds();
}

void ZelvoLookAndFeel::setPaletteColourIds()
{
    using namespace juce;
    const auto& p = palette;
    const auto transparent = Colours::transparentBlack;

    // Lists draw transparent, so they show the surface beneath them. Text-editor and combo-box
    // outlines use the divider at twice its alpha, as the drawn buttons do.
    const std::pair<int, Colour> paletteColours[] = {
        { ResizableWindow::backgroundColourId, p.background },
        { ListBox::backgroundColourId, transparent },
        { ListBox::outlineColourId, transparent },
        { ScrollBar::thumbColourId, p.textDim.withAlpha (0.45f) },
        { TextEditor::backgroundColourId, p.field },
        { TextEditor::textColourId, p.text },
        { TextEditor::highlightedTextColourId, p.text },
        { TextEditor::highlightColourId, p.accent.withAlpha (0.35f) },
        { TextEditor::outlineColourId, strongerOutline (p.divider, 2.0f) },
        { TextEditor::focusedOutlineColourId, p.accent },
        { CaretComponent::caretColourId, p.accent },
        { Label::textColourId, p.text },
        { Label::textWhenEditingColourId, p.text },
        { ComboBox::backgroundColourId, p.field },
        { ComboBox::textColourId, p.text },
        { ComboBox::outlineColourId, strongerOutline (p.divider, 2.0f) },
        { ComboBox::arrowColourId, p.textDim },
        { PopupMenu::backgroundColourId, p.surface },
        { PopupMenu::textColourId, p.text },
        { PopupMenu::highlightedTextColourId, p.text },
        { PopupMenu::highlightedBackgroundColourId, p.accent.withAlpha (0.25f) },
        { PopupMenu::headerTextColourId, p.textDim },
        { TextButton::buttonColourId, p.field },
        { TextButton::buttonOnColourId, p.accent },
        { TextButton::textColourOffId, p.text },
        { TextButton::textColourOnId, p.onAccent },
        { ToggleButton::textColourId, p.text },
        { ToggleButton::tickColourId, p.accent },
        { ToggleButton::tickDisabledColourId, p.textDim },
        { Slider::thumbColourId, p.accent },
        { Slider::trackColourId, p.accent },
        { Slider::backgroundColourId, p.track },
        { Slider::textBoxTextColourId, p.text },
        { Slider::textBoxOutlineColourId, transparent },
        { TooltipWindow::backgroundColourId, p.surface },
        { AlertWindow::backgroundColourId, p.surface },
        { TooltipWindow::textColourId, p.text },
        { AlertWindow::textColourId, p.text },
        { TooltipWindow::outlineColourId, p.divider },
        { AlertWindow::outlineColourId, p.divider },
        { ProgressBar::backgroundColourId, p.track },
        { ProgressBar::foregroundColourId, p.accent },
    };

    for (const auto& [id, colour] : paletteColours)
        setColour (id, colour);
}

//==============================================================================
void ZelvoLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                      bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                      bool isMouseOver, bool isMouseDown)
{
    // The thumb widens under the mouse or while dragged: on a 12-pixel vertical bar it is 6 pixels
    // wide, or 8 with inset 2.
    const int inset = (isMouseOver || isMouseDown) ? 2 : 3;

    auto thumb = isScrollbarVertical
                     ? juce::Rectangle<int> (x + inset, thumbStartPosition,
                                             juce::jmax (0, width - 2 * inset), juce::jmax (0, thumbSize))
                     : juce::Rectangle<int> (thumbStartPosition, y + inset,
                                             juce::jmax (0, thumbSize), juce::jmax (0, height - 2 * inset));
    // Sizes that would be negative are clamped to 0 above, so such a thumb draws nothing.
    if (thumb.isEmpty())
        return;

    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);
    // Hovering multiplies the thumb colour's alpha by 1.4.
    if (isMouseOver)
        colour = colour.withMultipliedAlpha (1.4f);

    const auto area = thumb.toFloat();
    g.setColour (colour);
    // A radius of half the smaller side rounds the thumb's ends into a pill.
    g.fillRoundedRectangle (area, juce::jmin (area.getWidth(), area.getHeight()) * 0.5f);
}

int ZelvoLookAndFeel::getDefaultScrollbarWidth()
{
    // With inset 3, a thumb on this width is 6 pixels across.
    return 12;
}

juce::Typeface::Ptr ZelvoLookAndFeel::getTypefaceForFont (const juce::Font& f)
{
    // Fonts that ask for the framework's default sans-serif get the stored Regular face, or the
    // SemiBold face when bold, if those faces are set.
    if (f.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        // Bold widget text is set in SemiBold: Poppins Bold is too heavy at
        // the sizes the framework uses.
        if (auto typeface = getTypeface (f.isBold() ? FontWeight::SemiBold : FontWeight::Regular))
            return typeface;
    }

    // Faces made from memory cannot be found by name through the system's
    // font list, so a font that names one of ours (after a style change has
    // dropped its face) is resolved here.
    for (const auto& typeface : typefaces)
        if (typeface != nullptr && typeface->getName() == f.getTypefaceName()
            && typeface->getStyle() == f.getTypefaceStyle())
            return typeface;

    // Anything else, or a missing face, goes to the framework's own lookup.
    return LookAndFeel_V4::getTypefaceForFont (f);
}

//==============================================================================
void ZelvoLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Inset by half a pixel so the 1-pixel outline stroke lies inside the button; a radius of half
    // the height gives round ends.
    const auto body = button.getLocalBounds().toFloat().reduced (0.5f);
    const auto radius = body.getHeight() * 0.5f;
    const bool on = button.getToggleState();

    // A button that is toggled on shows the accent whatever the mouse does; otherwise pressed wins
    // over hover.
    g.setColour (on                            ? palette.accent
                 : shouldDrawButtonAsDown      ? palette.pressed
                 : shouldDrawButtonAsHighlighted ? palette.hover
                                               : palette.field);
    g.fillRoundedRectangle (body, radius);

    // A button that is on has no outline, since the accent fill already marks it.
    if (! on)
    {
        g.setColour (strongerOutline (palette.divider, 2.0f));
        g.drawRoundedRectangle (body, radius, 1.0f);
    }
}

juce::Font ZelvoLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return font (13.0f, FontWeight::Medium);
}

void ZelvoLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // A switch drawn on the left with its label on the right. Example at height 32: the 36 by 20
    // track spans y 6 to 26, and the 14-pixel knob centres at x 12 when off or 28 when on.
    const bool on = button.getToggleState();
    const auto h = (float) button.getHeight();

    const juce::Rectangle<float> track (2.0f, h * 0.5f - 10.0f, 36.0f, 20.0f);
    g.setColour (on ? palette.accent : palette.track);
    g.fillRoundedRectangle (track, 10.0f);

    g.setColour (on ? palette.onAccent : palette.text);
    g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ on ? 28.0f : 12.0f, h * 0.5f }));

    // The label starts 48 pixels in, clear of the switch that ends at x 38; buttons 48 pixels wide
    // or less show no text.
    const auto labelArea = button.getLocalBounds().withTrimmedLeft (48);
    if (labelArea.getWidth() <= 0)
        return;

    g.setColour (button.isEnabled() ? palette.text : palette.textDim);
    g.setFont (font (14.0f, FontWeight::Regular));
    // Up to two lines, with no horizontal squeezing of the text.
    g.drawFittedText (button.getButtonText(), labelArea, juce::Justification::centredLeft, 2, 1.0f);
}

//==============================================================================
void ZelvoLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // Uses the same 8-pixel radius as drawTextEditorOutline, so the fill and the outline meet.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);
}

void ZelvoLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // True when the editor or one of its children has focus; this decides whether the outline uses
    // the accent.
    const auto focused = editor.hasKeyboardFocus (true);
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height).reduced (0.5f), 8.0f, 1.0f);
}

//==============================================================================
void ZelvoLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                     const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds();
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), 10.0f);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.toFloat().reduced (0.5f), 10.0f, 1.0f);

    // The window lays its text out right of an 80-pixel gutter when it has
    // an icon: a badge sits there, level with the title, instead of a large
    // shape running off the corner.
    constexpr int gutter = 80, textTop = 30;
    const auto type = alert.getAlertType();
    const bool hasIcon = type != juce::MessageBoxIconType::NoIcon;
    if (hasIcon)
    {
        const bool warning = type == juce::MessageBoxIconType::WarningIcon;
        // The badge is centred at (40, 40): the middle of the gutter and 10 pixels below textTop.
        const auto badge = juce::Rectangle<float> (34.0f, 34.0f).withCentre ({ gutter * 0.5f, textTop + 10.0f });
        g.setColour (warning ? palette.danger : palette.accent);
        g.fillEllipse (badge);
        g.setColour (palette.onAccent);
        g.setFont (font (20.0f, FontWeight::SemiBold));
        // A warning shows !, info shows i, and any other icon type shows ?.
        g.drawText (warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?",
                    badge, juce::Justification::centred, false);
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text starts past the gutter only when a badge was drawn, and stops 20 pixels above the
    // button row.
    textLayout.draw (g, juce::Rectangle<int> (hasIcon ? gutter : 0, textTop, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20)
                            .toFloat());
}

juce::Font ZelvoLookAndFeel::getAlertWindowTitleFont()
{
    return font (17.0f, FontWeight::SemiBold);
}

juce::Font ZelvoLookAndFeel::getAlertWindowMessageFont()
{
    return font (14.0f, FontWeight::Regular);
}

//==============================================================================
void ZelvoLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // A square background with a 1-pixel divider border.
    g.fillAll (palette.surface);
    g.setColour (palette.divider);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font ZelvoLookAndFeel::getPopupMenuFont()
{
    return font (14.0f, FontWeight::Regular);
}

//==============================================================================
void ZelvoLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox& box)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto body = juce::Rectangle<float> (w, h).reduced (0.5f);
    // A radius of half the height gives the box round ends, like the text buttons.
    const auto radius = body.getHeight() * 0.5f;

    g.setColour (box.isMouseOver (true) ? palette.hover : palette.field);
    g.fillRoundedRectangle (body, radius);
    g.setColour (strongerOutline (palette.divider, 2.0f));
    g.drawRoundedRectangle (body, radius, 1.0f);

    juce::Path arrow;
    // A downward triangle 8 pixels wide and 5 high, 14 to 22 pixels from the right edge; at 200 by
    // 30 its corners are (178, 13), (186, 13) and (182, 18).
    arrow.addTriangle (w - 22.0f, h * 0.5f - 2.0f, w - 14.0f, h * 0.5f - 2.0f, w - 18.0f, h * 0.5f + 3.0f);
    g.setColour (palette.textDim);
    g.fillPath (arrow);
}

juce::Font ZelvoLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return font (13.0f, FontWeight::Regular);
}

void ZelvoLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label keeps 12 pixels on the left and 22 on the right, clear of the arrow, and 1 pixel
    // at top and bottom.
    label.setBounds (12, 1, box.getWidth() - 34, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
juce::Font ZelvoLookAndFeel::getLabelFont (juce::Label& label)
{
    // Returns the label's own font, so fonts set on labels are drawn as set.
    return label.getFont();
}

//==============================================================================
void ZelvoLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const bool simpleLinear = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical;
    // Other linear styles keep the framework's drawing.
    if (! simpleLinear)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const bool horizontal = style == juce::Slider::LinearHorizontal;
    const float thickness = 4.0f;
    const float radius = 2.0f;
    const float centreAcross = horizontal ? (float) y + (float) height * 0.5f : (float) x + (float) width * 0.5f;

    // Builds a 4-pixel bar between two positions given in either order, since vertical ones run
    // from bottom to top.
    const auto bar = [&] (float from, float to)
    {
        const auto lo = juce::jmin (from, to);
        const auto length = std::abs (to - from);
        return horizontal ? juce::Rectangle<float> (lo, centreAcross - thickness * 0.5f, length, thickness)
                          : juce::Rectangle<float> (centreAcross - thickness * 0.5f, lo, thickness, length);
    };

    // Vertical sliders start at the bottom, where the lowest value sits.
    const float start = horizontal ? (float) x : (float) (y + height);
    const float end = horizontal ? (float) (x + width) : (float) y;

    g.setColour (palette.track);
    g.fillRoundedRectangle (bar (start, end), radius);

    // A range around zero (a gain, a balance) fills from its middle outwards.
    float fillFrom = start;
    // Example: on a range of -12 to 12, the fill runs from the middle to the thumb, leftwards for
    // negative values.
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        fillFrom = (float) slider.getPositionOfValue (0.0);

    // Disabled sliders draw both their fill and their thumb in the dim text colour.
    const auto fillColour = slider.isEnabled() ? palette.accent : palette.textDim;
    g.setColour (fillColour);
    g.fillRoundedRectangle (bar (fillFrom, sliderPos), radius);

    // The thumb grows from 12 to 14 pixels under the mouse or while dragged.
    const float diameter = slider.isMouseOverOrDragging() ? 14.0f : 12.0f;
    const juce::Point<float> thumbCentre = horizontal ? juce::Point<float> (sliderPos, centreAcross)
                                                      : juce::Point<float> (centreAcross, sliderPos);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (thumbCentre));
}
} // namespace zelvo

/*
 * Shows and edits the player's equaliser: a toggle, a preset chooser, a reset button, one vertical
 * slider per band and a drawn response curve. Every edit goes straight to the Player, and refresh
 * reads the player's state and the "eq.preset" setting back into the controls; it runs on
 * construction, after each toggle, on theme changes and when the player reports changed options.
 * The graph is drawn from the sliders' own values, so it follows a drag at once. resized must run
 * before paint, since paint and bandMoved rely on the graphArea and sliderArea it stores.
 */
#include "ui/EqualiserPage.h"

#include "core/SettingsKeys.h"
#include "playback/Player.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <cmath>

namespace zelvo
{
namespace
{
constexpr double drawingRate = 48000.0; // the response is drawn for this rate whatever the device runs at
// The graph spans ±15 dB around its centre line; gains beyond that are clamped to the edge by
// graphY.
constexpr float graphRangeDb = 15.0f;
constexpr int sliderWidth = 40;
// Used between the header's subtitle parts.
const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
} // namespace

EqualiserPage::EqualiserPage (Player& p, Navigator& nav)
    : player (p), navigator (nav), reset ("Reset", Icons::restartAlt)
{
    enabled.setSize (160, 36);
    enabled.setTooltip ("Turn the equaliser on or off");
    enabled.onClick = [this] {
        player.setEqEnabled (enabled.getToggleState());
        refresh();
    };
    addAndMakeVisible (enabled);

    presetChooser.setSize (190, 36);
    presetChooser.setTextWhenNothingSelected ("Custom");
    presetChooser.setTooltip ("Presets");
    // Item ids start at 1 because id 0 means "nothing selected", which shows as "Custom".
    int itemId = 1;
    for (const auto& preset : Equaliser::presets())
        presetChooser.addItem (preset.name, itemId++);
    presetChooser.onChange = [this] {
        // Only a real preset is applied; id 0 ("Custom") carries no preset to apply.
        if (presetChooser.getSelectedId() > 0)
            player.applyEqPreset (presetChooser.getText());
    };
    addAndMakeVisible (presetChooser);

    reset.setTooltip ("Set every band to 0 dB");
    reset.onClick = [this] { player.applyEqPreset ("Flat"); };
    addAndMakeVisible (reset);

    for (int band = 0; band < Equaliser::numBands; ++band)
    {
        auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        // Steps of 0.1 dB between the equaliser's gain limits; a double-click returns the band to
        // 0 dB.
        slider->setRange (Equaliser::minGainDb, Equaliser::maxGainDb, 0.1);
        slider->setDoubleClickReturnValue (true, 0.0);
        slider->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        slider->setTextValueSuffix (" dB");
        // Shows the value in a popup on this page while dragging and hides it 2000 ms later.
        slider->setPopupDisplayEnabled (true, true, this, 2000);
        slider->setTitle (bandLabel (Equaliser::bandFrequencies[(size_t) band]) + " Hz");
        slider->setTooltip (bandLabel (Equaliser::bandFrequencies[(size_t) band]) + " band");
        // Each slider captures its own band index, so bandMoved knows which gain to set.
        slider->onValueChange = [this, band] { bandMoved (band); };
        addAndMakeVisible (*slider);
        sliders[(size_t) band] = std::move (slider);
    }

    // Both listeners are removed again in the destructor, in reverse order.
    player.addListener (this);
    Theme::get().changes().addChangeListener (this);
    refresh();
}

EqualiserPage::~EqualiserPage()
{
    Theme::get().changes().removeChangeListener (this);
    player.removeListener (this);
}

// The theme.
void EqualiserPage::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void EqualiserPage::optionsChanged()
{
    refresh();
}

void EqualiserPage::refresh()
{
    const bool on = player.isEqEnabled();
    for (int band = 0; band < Equaliser::numBands; ++band)
    {
        auto& slider = *sliders[(size_t) band];
        // A slider under the mouse keeps its value so a refresh arriving mid-drag does not pull it
        // back; all updates here skip notifications, so they never call bandMoved or re-apply a
        // preset.
        if (! slider.isMouseButtonDown())
            slider.setValue (player.eqGain (band), juce::dontSendNotification);
        slider.setEnabled (on);
    }

    enabled.setToggleState (on, juce::dontSendNotification);

    const auto preset = player.settings().get (settingKeys::eqPreset);
    // When no chooser item has the stored preset's exact text, id 0 stays selected and the chooser
    // reads "Custom".
    int selected = 0;
    for (int i = 0; i < presetChooser.getNumItems(); ++i)
        if (presetChooser.getItemText (i) == preset)
            selected = presetChooser.getItemId (i);
    presetChooser.setSelectedId (selected, juce::dontSendNotification);

    repaint();
}

void EqualiserPage::bandMoved (int band)
{
    player.setEqGain (band, (float) sliders[(size_t) band]->getValue());
    // Any hand-moved band leaves the named preset, so the chooser drops to "Custom" without
    // applying anything.
    presetChooser.setSelectedId (0, juce::dontSendNotification);
    repaint (graphArea);
    // The value above the slider follows it.
    const auto& slider = *sliders[(size_t) band];
    // Covers the value text painted above the slider: that box starts at slider.getY() - 22, and
    // since sliders sit 24 below sliderArea's top it lies at sliderArea.getY() + 2, 18 high,
    // inside this 22-high strip.
    repaint (slider.getX() - 20, sliderArea.getY(), slider.getWidth() + 40, 22);
}

Equaliser::Gains EqualiserPage::shownGains() const
{
    Equaliser::Gains gains {};
    for (int band = 0; band < Equaliser::numBands; ++band)
        gains[(size_t) band] = (float) sliders[(size_t) band]->getValue();
    return gains;
}

juce::String EqualiserPage::bandLabel (double frequency)
{
    // Below 1 kHz the whole hertz value is shown; above it the thousands, truncated: 500 gives
    // "500", 16000 gives "16k".
    if (frequency < 1000.0)
        return juce::String ((int) frequency);
    return juce::String ((int) (frequency / 1000.0)) + "k";
}

juce::String EqualiserPage::gainLabel (double dB)
{
    // Rounded first, so that -0.04 reads "0.0" and not "-0.0".
    const auto tenths = (int) std::lround (dB * 10.0);
    // Sign is added separately from the absolute tenths: 3.45 rounds to 35 tenths and reads
    // "+3.5", -1.26 to -13 and reads "-1.3", -0.04 to 0 and reads "0.0".
    const auto text = juce::String (std::abs (tenths) / 10) + "." + juce::String (std::abs (tenths) % 10);
    return tenths > 0 ? "+" + text : tenths < 0 ? "-" + text : text;
}

float EqualiserPage::graphY (juce::Rectangle<float> graph, float dB)
{
    // The top and bottom 12 pixels are kept free; with a 220-high graph, halfRange is 98 and +12
    // dB lands 0.8 * 98 = 78.4 above the centre.
    const auto halfRange = graph.getHeight() / 2.0f - 12.0f;
    return graph.getCentreY() - juce::jlimit (-graphRangeDb, graphRangeDb, dB) / graphRangeDb * halfRange;
}

float EqualiserPage::graphX (juce::Rectangle<float> graph, double frequency)
{
    // Three decades across the width: 20 Hz at the left edge, 20 kHz at the right, 1 kHz about 57
    // % of the way across.
    return graph.getX() + (float) std::log10 (frequency / 20.0) * graph.getWidth() / 3.0f;
}

void EqualiserPage::resized()
{
    auto area = layoutHeader (getLocalBounds(), { &enabled, &presetChooser, &reset });
    // The toggle is moved 172 pixels left of the chooser, its 160 width plus a 12-pixel gap.
    enabled.setBounds (presetChooser.getX() - 172, presetChooser.getY(), 160, presetChooser.getHeight());

    // Half of what is left after 32 pixels of spacing, capped at 220 and never negative: an area
    // 500 high gives (500 - 32) / 2 = 234, capped to 220.
    const int graphHeight = juce::jmax (0, juce::jmin ((area.getHeight() - 32) / 2, 220));
    graphArea = { area.getX() + 48, area.getY() + 16, juce::jmax (0, area.getWidth() - 96), graphHeight };
    // The sliders take everything below the graph plus a 16-pixel gap, and collapse to zero height
    // rather than go negative.
    sliderArea = graphArea.withY (graphArea.getBottom() + 16).withBottom (juce::jmax (graphArea.getBottom() + 16, area.getBottom()));

    const int column = sliderArea.getWidth() / Equaliser::numBands;
    for (int band = 0; band < Equaliser::numBands; ++band)
    {
        const int left = sliderArea.getX() + band * column;
        // Integer division leaves a remainder, which the last column takes so the columns fill the
        // slider area exactly.
        const int width = band == Equaliser::numBands - 1 ? sliderArea.getRight() - left : column;
        const int centre = left + width / 2;
        // Each slider starts 24 below the area's top, leaving room for its value text, and ends 28
        // above the bottom, where its frequency label is drawn.
        sliders[(size_t) band]->setBounds (centre - sliderWidth / 2, sliderArea.getY() + 24,
                                           sliderWidth, juce::jmax (0, sliderArea.getHeight() - 52));
    }
}

void EqualiserPage::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();

    paintHeader (g, "Equaliser", "10 bands" + separator + "+/-12 dB" + separator + "double-click a band to reset it");
    paintGraph (g);

    for (int band = 0; band < Equaliser::numBands; ++band)
    {
        const auto& slider = *sliders[(size_t) band];
        const auto frequencyBox = juce::Rectangle<int> (slider.getX() - 20, sliderArea.getBottom() - 24, slider.getWidth() + 40, 20);
        g.setColour (palette.textDim);
        g.setFont (theme.font (12.0f, FontWeight::Medium));
        g.drawText (bandLabel (Equaliser::bandFrequencies[(size_t) band]), frequencyBox, juce::Justification::centred, false);

        const auto valueBox = juce::Rectangle<int> (slider.getX() - 20, slider.getY() - 22, slider.getWidth() + 40, 18);
        g.setColour (palette.text.withMultipliedAlpha (0.8f));
        g.setFont (theme.font (12.0f, FontWeight::Medium));
        g.drawText (gainLabel (slider.getValue()), valueBox, juce::Justification::centred, false);
    }
}

void EqualiserPage::paintGraph (juce::Graphics& g)
{
    // Nothing to draw before resized has given the graph a size, or when the page is too small.
    if (graphArea.isEmpty())
        return;

    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    const auto graph = graphArea.toFloat();

    g.setColour (palette.field);
    g.fillRoundedRectangle (graph, 12.0f);

    g.setFont (theme.font (11.0f, FontWeight::Regular));
    for (const int dB : { -12, -6, 0, 6, 12 })
    {
        const auto y = graphY (graph, (float) dB);
        // The 0 dB line is drawn stronger than the others.
        g.setColour (dB == 0 ? palette.divider.withMultipliedAlpha (2.5f) : palette.divider);
        g.fillRect (juce::Rectangle<float> (graph.getX() + 8.0f, y, graph.getWidth() - 16.0f, 1.0f));
        g.setColour (palette.textDim);
        g.drawText ((dB > 0 ? "+" : "") + juce::String (dB), juce::Rectangle<float> (graph.getX() + 8.0f, y - 14.0f, 30.0f, 14.0f),
                    juce::Justification::centredLeft, false);
    }

    // The curve is drawn in a dim colour while the equaliser is off.
    const auto colour = player.isEqEnabled() ? palette.accent : palette.textDim;
    const auto gains = shownGains();
    const auto zeroY = graphY (graph, 0.0f);

    juce::Path curve;
    const int width = graphArea.getWidth();
    for (int offset = 0; offset <= width; offset += 2)
    {
        // The inverse of graphX: every second pixel maps to a frequency, so offset 0 is 20 Hz and
        // offset equal to the width is 20 kHz.
        const auto frequency = 20.0 * std::pow (10.0, 3.0 * offset / (double) width);
        const auto point = juce::Point<float> (graph.getX() + (float) offset,
                                               graphY (graph, Equaliser::responseDb (gains, frequency, drawingRate)));
        if (offset == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    // The fill runs from the curve down to the 0 dB line at the last point and back along it to
    // the left edge, shading the area between curve and 0 dB.
    auto fill = curve;
    fill.lineTo (curve.getCurrentPosition().withY (zeroY));
    fill.lineTo (graph.getX(), zeroY);
    fill.closeSubPath();
    g.setColour (colour.withMultipliedAlpha (0.15f));
    g.fillPath (fill);

    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    for (int band = 0; band < Equaliser::numBands; ++band)
    {
        // One dot per band at its frequency and current gain, placed with the same mapping as the
        // curve.
        const juce::Point<float> centre (graphX (graph, Equaliser::bandFrequencies[(size_t) band]), graphY (graph, gains[(size_t) band]));
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (centre));
    }
}
} // namespace zelvo

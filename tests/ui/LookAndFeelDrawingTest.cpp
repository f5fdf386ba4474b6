/*
 * Renders stock JUCE widgets through the app's look and feel into images and checks chosen pixels
 * against the palette. Each test sets up a widget, draws it with test::render, then compares
 * pixels with test::near, or checks for zero alpha where nothing may be drawn. test::inkBounds
 * gives the box around the drawn pixels. The ThemedTest fixture supplies palette(), theme() and
 * lookAndFeel(); the button test switches between dark and light themes.
 */
#include "Rendering.h"
#include "ThemedTest.h"

namespace zelvo
{
namespace
{
using LookAndFeelDrawing = test::ThemedTest;

// One slider setup: what labels the trace, minimum and maximum set the range, value places the
// thumb.
struct SliderCase
{
    const char* what;
    juce::Slider::SliderStyle style;
    double minimum, maximum, value;
    bool enabled;
    double fillFrom; // the value the fill starts at
};

// Samples the middle of the track at many values: between the fill's start
// and the thumb it must be the fill colour, elsewhere the track colour.
TEST_F (LookAndFeelDrawing, LinearSlidersFillFromTheStartOrFromZero)
{
    // The fill starts at the range's minimum, or at 0 when the range spans zero; in "around zero,
    // below" it runs from the thumb at -6 up to 0, while 0.5 to 1.5 fills from 0.5.
    const SliderCase cases[] = {
        { "horizontal", juce::Slider::LinearHorizontal, 0, 10, 6, true, 0 },
        { "vertical fills from the bottom", juce::Slider::LinearVertical, 0, 10, 3, true, 0 },
        { "around zero, below", juce::Slider::LinearHorizontal, -12, 12, -6, true, 0 },
        { "around zero, above", juce::Slider::LinearHorizontal, -12, 12, 8, true, 0 },
        { "vertical around zero, below", juce::Slider::LinearVertical, -12, 12, -7, true, 0 },
        { "range not around zero", juce::Slider::LinearHorizontal, 0.5, 1.5, 1.2, true, 0.5 },
        { "disabled", juce::Slider::LinearHorizontal, -12, 12, 6, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setRange (c.minimum, c.maximum);
        slider.setValue (c.value, juce::dontSendNotification);
        slider.setEnabled (c.enabled);
        const bool horizontal = c.style == juce::Slider::LinearHorizontal;
        // Each track is 240 long and 30 across, so its middle across is at 15, where every pixel
        // is sampled.
        slider.setBounds (0, 0, horizontal ? 240 : 30, horizontal ? 30 : 240);

        const auto image = test::render (slider);
        // A disabled slider fills with textDim instead of the accent.
        const auto fill = c.enabled ? palette().accent : palette().textDim;
        const auto thumb = (float) slider.getPositionOfValue (c.value);
        const auto start = (float) slider.getPositionOfValue (c.fillFrom);

        // Samples 39 values strictly inside the range, one per fortieth; for 0 to 10 these are
        // 0.25, 0.5, up to 9.75.
        for (int i = 1; i < 40; ++i)
        {
            const auto v = c.minimum + (c.maximum - c.minimum) * i / 40.0;
            const auto pos = (float) slider.getPositionOfValue (v);
            // Anti-aliased edges and the round thumb are not sampled.
            if (std::abs (pos - thumb) < 9.0f || std::abs (pos - start) < 3.0f)
                continue;

            // Taking min and max makes this work with the thumb on either side of the fill start,
            // as at -6 with the start at 0.
            const bool inFill = pos > juce::jmin (start, thumb) && pos < juce::jmax (start, thumb);
            const auto pixel = horizontal ? image.getPixelAt ((int) pos, 15) : image.getPixelAt (15, (int) pos);
            const auto wanted = inFill ? fill : palette().track;
            EXPECT_TRUE (test::near (pixel, wanted)) << "at value " << v << ": " << test::hex (pixel)
                                                     << ", wanted " << test::hex (wanted);
        }

        // The thumb is a disc of the fill colour, 12 across, centred on the track.
        const auto centre = horizontal ? image.getPixelAt ((int) thumb, 15) : image.getPixelAt (15, (int) thumb);
        EXPECT_TRUE (test::near (centre, fill)) << test::hex (centre);
        // 5 px off centre lies inside the disc's radius of 6, so it is still fill; 8 px off lies
        // beyond both disc and track, so nothing is drawn there.
        const auto acrossEdge = horizontal ? image.getPixelAt ((int) thumb, 15 - 5) : image.getPixelAt (15 - 5, (int) thumb);
        const auto outside = horizontal ? image.getPixelAt ((int) thumb, 15 - 8) : image.getPixelAt (15 - 8, (int) thumb);
        EXPECT_TRUE (test::near (acrossEdge, fill)) << test::hex (acrossEdge);
        EXPECT_EQ (outside.getAlpha(), 0);
    }
}

TEST_F (LookAndFeelDrawing, ToggleButtonsAreSwitches)
{
    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        juce::ToggleButton toggle ("Equaliser on");
        toggle.setToggleState (on, juce::dontSendNotification);
        toggle.setBounds (0, 0, 160, 36);

        const auto image = test::render (toggle);
        const auto trackColour = on ? palette().accent : palette().track;
        const auto knobColour = on ? palette().onAccent : palette().text;
        // The knob sits at x 12 when off and x 28 when on, so the track is sampled at 30 or 10, on
        // the side the knob has left.
        const int knobX = on ? 28 : 12;
        const int awayFromKnob = on ? 10 : 30;

        EXPECT_TRUE (test::near (image.getPixelAt (knobX, 18), knobColour)) << test::hex (image.getPixelAt (knobX, 18));
        EXPECT_TRUE (test::near (image.getPixelAt (awayFromKnob, 18), trackColour))
            << test::hex (image.getPixelAt (awayFromKnob, 18));
        // Track is 20 high: nothing above it, nothing left of x = 2.
        EXPECT_EQ (image.getPixelAt (20, 6).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (0, 18).getAlpha(), 0);

        // The label starts at x = 48.
        const auto labelInk = test::inkBounds (image.getClippedImage ({ 40, 0, 120, 36 }));
        // inkBounds is relative to the clip starting at x 40, so 40 is added back before comparing
        // with 48.
        EXPECT_GE (labelInk.getX() + 40, 48);
        EXPECT_FALSE (labelInk.isEmpty());
    }
}

TEST_F (LookAndFeelDrawing, ScrollBarsDrawOnlyAnInsetRoundedThumb)
{
    // A vertical bar showing the first quarter of 0 to 100, so on a 200 px bar the thumb should
    // end near 50.
    juce::ScrollBar bar (true);
    bar.setRangeLimits (0.0, 100.0);
    bar.setCurrentRange (0.0, 25.0);
    bar.setBounds (0, 0, 12, 200);

    const auto image = test::render (bar);
    const auto ink = test::inkBounds (image, 0.05f);

    // 3 px in from both sides, from the top along a quarter of the length.
    EXPECT_EQ (ink.getX(), 3);
    EXPECT_EQ (ink.getRight(), 9);
    EXPECT_EQ (ink.getY(), 0);
    EXPECT_NEAR (ink.getBottom(), 50, 1);
    // The thumb's middle is textDim at 45% alpha.
    EXPECT_TRUE (test::near (image.getPixelAt (6, 25), palette().textDim.withAlpha (0.45f)))
        << test::hex (image.getPixelAt (6, 25));
    // No track and no arrow buttons.
    EXPECT_EQ (image.getPixelAt (6, 120).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (6, 199).getAlpha(), 0);
}

TEST_F (LookAndFeelDrawing, TextButtonsArePillsAndIgnoreTheGivenColour)
{
    struct Case
    {
        const char* what;
        bool toggled, highlighted, down;
        // Member pointer into Palette, read as palette().*c.fill after setDark, so each theme's
        // own colour is expected.
        juce::Colour Palette::*fill;
    };
    const Case cases[] = {
        { "plain", false, false, false, &Palette::field },
        { "hovered", false, true, false, &Palette::hover },
        { "held down", false, true, true, &Palette::pressed },
        { "toggled on", true, false, false, &Palette::accent },
    };

    for (const bool dark : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (dark ? "dark " : "light ") + c.what);
            theme().setDark (dark);
            juce::TextButton button ("Reset");
            button.setToggleState (c.toggled, juce::dontSendNotification);
            button.setBounds (0, 0, 100, 30);

            // drawButtonBackground is handed green; every expected colour comes from the palette,
            // which shows green is ignored.
            const auto image = test::render (100, 30, [&] (juce::Graphics& g) {
                lookAndFeel().drawButtonBackground (g, button, juce::Colours::green, c.highlighted, c.down);
            });

            // Only the background is drawn, so the sample near the top edge at (50, 3) is pure
            // fill.
            EXPECT_TRUE (test::near (image.getPixelAt (50, 3), palette().*c.fill)) << test::hex (image.getPixelAt (50, 3));
            // Rounded ends: the corners stay empty.
            EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
        }
}

TEST_F (LookAndFeelDrawing, ComboBoxTextSitsInsideThePill)
{
    juce::ComboBox combo;
    combo.addItem ("Flat", 1);
    combo.setSelectedId (1, juce::dontSendNotification);
    combo.setBounds (0, 0, 190, 36);

    juce::Label* label = nullptr;
    // The combo shows its text in a Label child; the last one found is kept.
    for (auto* child : combo.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;

    ASSERT_NE (label, nullptr);
    // The label is inset 12 on the left and stops 22 short of the right edge for the arrow (156
    // wide, ending at 168), with 1 px above and below.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (12, 1, 190 - 34, 36 - 2));
    EXPECT_EQ (label->getFont().getTypefacePtr(), lookAndFeel().getTypeface (FontWeight::Regular));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 13.0f);

    const auto image = test::render (combo);
    // x 150 is inside the label but right of the short text "Flat", so the pill's field colour
    // shows there.
    EXPECT_TRUE (test::near (image.getPixelAt (150, 18), palette().field)) << test::hex (image.getPixelAt (150, 18));
    // The arrow's middle, in textDim.
    EXPECT_TRUE (test::near (image.getPixelAt (190 - 18, 18), palette().textDim))
        << test::hex (image.getPixelAt (190 - 18, 18));
}
} // namespace
} // namespace zelvo

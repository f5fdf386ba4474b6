/*
 * Checks the equaliser page against the player it controls: presets, band sliders, the on/off
 * toggle, the drawn response curve, and the layout. Each test builds a page over a started player
 * with makePage. It then compares three places that must agree: the page's sliders and preset box,
 * the player's engine equaliser, and the stored keys eq.preset, eq.gains and eq.enabled. Drawing
 * checks render the page to an image and read pixels at points computed with the page's own graphX
 * and graphY mappings, so they follow the graph wherever the layout puts it.
 */
#include "library/DatabaseSettings.h"
#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "Rendering.h"
#include "ui/EqualiserPage.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
class EqualiserPageTest : public test::PlayerWindowTest
{
protected:
    // Starts the player only when there is none, since the page needs one. The fixed 1360 by 680
    // size is what the layout numbers in LabelsAndLayout assume.
    std::unique_ptr<EqualiserPage> makePage()
    {
        if (player == nullptr)
            start();
        auto page = std::make_unique<EqualiserPage> (*player, navigator);
        page->setSize (1360, 680);
        return page;
    }

    /** The pixel at the centre of the band's dot on the graph. */
    juce::Colour dotColour (EqualiserPage& page, int band)
    {
        // x comes from the band's fixed centre frequency and y from the slider's current gain, so
        // the sample lands on the dot only if the dot follows its slider.
        const auto image = test::render (page);
        const auto graph = page.graph().toFloat();
        const auto x = EqualiserPage::graphX (graph, Equaliser::bandFrequencies[(size_t) band]);
        const auto y = EqualiserPage::graphY (graph, (float) page.bandSlider (band).getValue());
        return image.getPixelAt ((int) x, (int) y);
    }

    /** What the box shows: its item, or its text for no item. */
    static juce::String shown (juce::ComboBox& box)
    {
        // Id 0 means no item is chosen; the text shown then is the box's placeholder, for example
        // Custom after a slider moves.
        return box.getSelectedId() == 0 ? box.getTextWhenNothingSelected() : box.getText();
    }

    // Passed by reference to every page makePage builds; as a fixture member it outlives each of
    // them.
    test::RecordingNavigator navigator;
};

TEST_F (EqualiserPageTest, EveryPresetSetsTheSlidersTheEngineAndTheStoredName)
{
    auto page = makePage();
    auto& box = page->presetBox();
    const auto& presets = Equaliser::presets();
    // The box and the preset table must both hold 30 entries, so index i names the same preset in
    // each.
    ASSERT_EQ (box.getNumItems(), 30);
    ASSERT_EQ ((int) presets.size(), 30);

    // From the last, so that every choice differs from the one before.
    for (int i = box.getNumItems(); --i >= 0;)
    {
        const auto& preset = presets[(size_t) i];
        SCOPED_TRACE (preset.name.toStdString());
        EXPECT_EQ (box.getItemText (i), preset.name);
        // Item ids start at 1, so item i has id i + 1 and id 0 stays free for no selection.
        EXPECT_EQ (box.getItemId (i), i + 1);

        // A synchronous notification makes the page react before the checks; delivering pending
        // messages lets any queued follow-up run as well.
        box.setSelectedId (i + 1, juce::sendNotificationSync);
        test::deliverPendingMessages();
        EXPECT_EQ (box.getText(), preset.name);
        EXPECT_EQ (settings().get ("eq.preset"), preset.name);
        for (int band = 0; band < Equaliser::numBands; ++band)
        {
            EXPECT_FLOAT_EQ ((float) page->bandSlider (band).getValue(), preset.gains[(size_t) band]) << band;
            // What the render path uses, at once.
            EXPECT_FLOAT_EQ (player->engine().equaliser().gain (band), preset.gains[(size_t) band]) << band;
        }
        // The stored gains must equal the engine's own text form exactly, one value per band.
        EXPECT_EQ (settings().get ("eq.gains"), player->engine().equaliser().gainsText());
    }

    // Id 21 is index 20, which must be Rock; its stored text gives one decimal per band.
    box.setSelectedId (21, juce::sendNotificationSync);
    test::deliverPendingMessages();
    EXPECT_EQ (box.getText(), "Rock");
    EXPECT_EQ (settings().get ("eq.gains"), "2.0,3.0,0.5,-1.0,0.5,2.0,2.0,2.5,0.5,0.0");

    // Reset returns to Flat, which stores zero for all ten bands.
    page->resetButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_EQ (box.getText(), "Flat");
    EXPECT_EQ (settings().get ("eq.gains"), "0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0");
}

TEST_F (EqualiserPageTest, MovingASliderShowsCustomAndDoubleClickingItReturnsToZero)
{
    auto page = makePage();
    page->presetBox().setSelectedId (21, juce::sendNotificationSync); // Rock
    test::deliverPendingMessages();
    ASSERT_EQ (settings().get ("eq.preset"), "Rock");

    auto& slider = page->bandSlider (2);
    // Setting -7.3 on band 2 leaves the box with nothing selected and stores Custom. Only the
    // third Rock value changes, from 0.5 to -7.3.
    slider.setValue (-7.3, juce::sendNotificationSync);
    EXPECT_EQ (page->presetBox().getSelectedId(), 0);
    EXPECT_EQ (shown (page->presetBox()), "Custom");
    EXPECT_EQ (settings().get ("eq.preset"), "Custom");
    EXPECT_FLOAT_EQ (player->eqGain (2), -7.3f);
    EXPECT_EQ (settings().get ("eq.gains"), "2.0,3.0,-7.3,-1.0,0.5,2.0,2.0,2.5,0.5,0.0");

    // The player's change message does not bring a preset back.
    test::deliverPendingMessages();
    EXPECT_EQ (shown (page->presetBox()), "Custom");

    // A hand-built event with a click count of 2, at x 20 and halfway down the slider, lets the
    // test call mouseDoubleClick directly without real mouse input.
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> middle (20.0f, (float) slider.getHeight() / 2.0f);
    const juce::MouseEvent doubleClick (juce::Desktop::getInstance().getMainMouseSource(), middle,
                                        juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                        juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                        &slider, &slider, now, middle, now, 2, false);
    slider.mouseDoubleClick (doubleClick);
    // Only this band goes back to 0 dB; the other nine Rock values stay as they were.
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    EXPECT_FLOAT_EQ (player->eqGain (2), 0.0f);
    EXPECT_EQ (settings().get ("eq.gains"), "2.0,3.0,0.0,-1.0,0.5,2.0,2.0,2.5,0.5,0.0");
}

TEST_F (EqualiserPageTest, AStoredNameThatIsNoPresetShowsCustomWithNothingSelected)
{
    // None of these stored names matches a preset as written: Custom is not a preset, and rock
    // differs in case. Each should therefore show no selection, with the stored gains applied as
    // given.
    for (const char* stored : { "Custom", "rock", "" })
    {
        SCOPED_TRACE (stored);
        // The player is dropped before the settings are written, so starting it again reads them
        // afresh.
        player.reset();
        DatabaseSettings (*db).set ("eq.preset", stored);
        // Only the first and last bands are non-zero, 1.5 and -2, so the checks below can tell
        // both end sliders were loaded from this text.
        DatabaseSettings (*db).set ("eq.gains", "1.5,0,0,0,0,0,0,0,0,-2");
        start();
        auto page = makePage();
        EXPECT_EQ (page->presetBox().getSelectedId(), 0);
        EXPECT_EQ (shown (page->presetBox()), "Custom");
        EXPECT_DOUBLE_EQ (page->bandSlider (0).getValue(), 1.5);
        EXPECT_DOUBLE_EQ (page->bandSlider (9).getValue(), -2.0);
    }

    // Nothing stored at all is the flat preset.
    player.reset();
    // makePage starts the player itself here, because it was reset, and with no preset stored the
    // box shows Flat.
    DatabaseSettings (*db).remove ("eq.preset");
    auto page = makePage();
    EXPECT_EQ (page->presetBox().getText(), "Flat");
}

TEST_F (EqualiserPageTest, TurnedOffTheSlidersRestAndTheCurveGoesDim)
{
    auto page = makePage();
    page->presetBox().setSelectedId (3, juce::sendNotificationSync); // Bass booster
    test::deliverPendingMessages();
    ASSERT_EQ (page->presetBox().getText(), "Bass booster");
    EXPECT_TRUE (page->enabledToggle().getToggleState());
    // Band 1 is the second band; while enabled its dot is drawn in the accent colour, and hex
    // prints the actual colour if the check fails.
    EXPECT_TRUE (test::near (dotColour (*page, 1), palette().accent)) << test::hex (dotColour (*page, 1));

    page->enabledToggle().triggerClick();
    test::deliverPendingMessages();
    // Turning the equaliser off reaches the player, is stored as 0, and disables every band
    // slider.
    EXPECT_FALSE (player->isEqEnabled());
    EXPECT_EQ (settings().get ("eq.enabled"), "0");
    for (int band = 0; band < Equaliser::numBands; ++band)
        EXPECT_FALSE (page->bandSlider (band).isEnabled()) << band;
    EXPECT_TRUE (test::near (dotColour (*page, 1), palette().textDim)) << test::hex (dotColour (*page, 1));
    // The gains stay as they were, ready for when it is on again.
    EXPECT_FLOAT_EQ (player->eqGain (1), 4.5f);

    page->enabledToggle().triggerClick();
    test::deliverPendingMessages();
    EXPECT_TRUE (player->isEqEnabled());
    // Turning it back on enables the sliders again; band 0 is checked for all of them.
    EXPECT_TRUE (page->bandSlider (0).isEnabled());
}

TEST_F (EqualiserPageTest, TheCurveFollowsTheResponseAtTheDrawingRate)
{
    auto page = makePage();
    page->presetBox().setSelectedId (3, juce::sendNotificationSync); // Bass booster: +4.5 dB at 64 Hz
    test::deliverPendingMessages();
    const auto image = test::render (*page);
    const auto graph = page->graph().toFloat();
    // The gains are read back from the engine, and the expected curve is computed from these same
    // values.
    const auto gains = player->engine().equaliser().gains();

    // The topmost accent pixel of a column is the curve's stroke there.
    for (const double frequency : { 40.0, 64.0, 100.0, 2000.0 })
    {
        SCOPED_TRACE (frequency);
        const auto x = (int) EqualiserPage::graphX (graph, frequency) + 1;
        // The expected y maps the combined response from responseDb at 48000 Hz. The stroke must
        // therefore follow that response even between band centres, such as at 40 and 100 Hz.
        const auto expectedY = EqualiserPage::graphY (graph, Equaliser::responseDb (gains, frequency, 48000.0));
        int top = -1;
        // Scans the column from the top and stops at the first pixel within 24 of the accent
        // colour; -1 means no stroke was found in that column.
        for (int y = page->graph().getY(); y < page->graph().getBottom() && top < 0; ++y)
            if (test::near (image.getPixelAt (x, y), palette().accent, 24))
                top = y;
        ASSERT_GE (top, 0);
        // A 3-pixel tolerance covers the width of the stroke.
        EXPECT_NEAR ((float) top, expectedY, 3.0f);
    }
}

TEST_F (EqualiserPageTest, LabelsAndLayout)
{
    // From 1000 Hz up the label is given in k with no decimals; below that it is the plain whole
    // number.
    const std::pair<double, const char*> bands[] = { { 32.0, "32" }, { 500.0, "500" }, { 1000.0, "1k" }, { 16000.0, "16k" } };
    for (const auto& [frequency, text] : bands)
        EXPECT_EQ (EqualiserPage::bandLabel (frequency), text);

    // Gains get one decimal and a plus sign when positive. -0.04 rounds to 0.0 with no minus, and
    // 0.06 rounds up to +0.1.
    const std::pair<double, const char*> gains[] = { { 0.0, "0.0" }, { 4.5, "+4.5" }, { -12.0, "-12.0" }, { -0.04, "0.0" }, { 0.06, "+0.1" } };
    for (const auto& [dB, text] : gains)
        EXPECT_EQ (EqualiserPage::gainLabel (dB), text) << dB;

    auto page = makePage();
    // The toggle ends 12 pixels before the preset box.
    EXPECT_EQ (page->enabledToggle().getRight() + 12, page->presetBox().getX());
    EXPECT_EQ (page->enabledToggle().getWidth(), 160);
    EXPECT_EQ (page->presetBox().getWidth(), 190);
    // The graph is inset 48 on each side, giving a width of 1360 - 96, and starts 16 below y 76.
    EXPECT_EQ (page->graph(), juce::Rectangle<int> (48, 76 + 16, 1360 - 96, 220));
    EXPECT_EQ (page->sliderBounds().getY(), page->graph().getBottom() + 16);
    EXPECT_EQ (page->sliderBounds().getBottom(), 680);
    // Each of the ten bands gets an equal column. Integer division can leave the last column a
    // different width, so only bands 0 to 8 have their centres checked.
    const int column = page->sliderBounds().getWidth() / 10;
    for (int band = 0; band < Equaliser::numBands; ++band)
    {
        const auto bounds = page->bandSlider (band).getBounds();
        EXPECT_EQ (bounds.getWidth(), 40);
        EXPECT_EQ (bounds.getY(), page->sliderBounds().getY() + 24);
        EXPECT_EQ (bounds.getHeight(), page->sliderBounds().getHeight() - 52);
        if (band < 9)
        {
            EXPECT_EQ (bounds.getCentreX(), page->sliderBounds().getX() + band * column + column / 2) << band;
        }
    }

    // A page squeezed to nothing lays out without negative sizes.
    page->setSize (200, 60);
    // Squeezed to 200 by 60, the graph and sliders must get zero height rather than negative.
    EXPECT_GE (page->graph().getHeight(), 0);
    EXPECT_GE (page->bandSlider (0).getHeight(), 0);
}
} // namespace
} // namespace zelvo

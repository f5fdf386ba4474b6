#include "Rendering.h"
#include "ThemedTest.h"

namespace zelvo
{
namespace
{
class CountingListener : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

using ThemeTest = test::ThemedTest;

TEST (ThemeLifecycle, InstallsTheLookAndFeelAndRemovesItAgain)
{
    EXPECT_FALSE (Theme::exists());
    Theme::initialise();
    ASSERT_TRUE (Theme::exists());

    auto* installed = &Theme::get().getLookAndFeel();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), installed);
    EXPECT_TRUE (Theme::get().isDark());

    // Every weight and the icon font were made from the embedded data.
    for (auto weight : { FontWeight::Regular, FontWeight::Medium, FontWeight::SemiBold, FontWeight::Bold })
        EXPECT_NE (installed->getTypeface (weight), nullptr);
    EXPECT_TRUE (Theme::get().iconFont (20.0f).getTypefacePtr()->getName().containsIgnoreCase ("Material Icons"));

    Theme::shutdown();
    EXPECT_FALSE (Theme::exists());
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), static_cast<juce::LookAndFeel*> (installed));

    // Shutting down twice is harmless.
    Theme::shutdown();
}

TEST_F (ThemeTest, SettingTheCurrentValueSendsNothingAndReappliesNothing)
{
    CountingListener listener;
    theme().changes().addChangeListener (&listener);

    // A marker that a re-application of the palette would overwrite.
    lookAndFeel().setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::red);

    theme().setDark (true);
    theme().changes().dispatchPendingMessages();

    EXPECT_EQ (listener.count, 0);
    EXPECT_EQ (lookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), juce::Colours::red);

    theme().changes().removeChangeListener (&listener);
}

TEST_F (ThemeTest, SwitchingAnnouncesOnceAndAppliesTheOtherPalette)
{
    CountingListener listener;
    theme().changes().addChangeListener (&listener);

    theme().setDark (false);
    theme().changes().dispatchPendingMessages();

    EXPECT_EQ (listener.count, 1);
    EXPECT_FALSE (theme().isDark());
    EXPECT_EQ (palette().background, juce::Colours::white);
    EXPECT_EQ (lookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), juce::Colours::white);
    EXPECT_EQ (lookAndFeel().findColour (juce::PopupMenu::backgroundColourId), Palette::light().surface);

    theme().setDark (true);
    theme().changes().dispatchPendingMessages();

    EXPECT_EQ (listener.count, 2);
    EXPECT_EQ (lookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), Palette::dark().background);

    theme().changes().removeChangeListener (&listener);
}

// The framework's colour scheme rewrites most colour ids; the program's own
// values have to be the ones that stay.
TEST_F (ThemeTest, EveryColourIdHoldsThePaletteValueInBothThemes)
{
    using namespace juce;
    const auto transparent = Colours::transparentBlack;

    for (const bool dark : { true, false })
    {
        theme().setDark (dark);
        const auto& p = palette();

        const std::pair<int, Colour> expected[] = {
            { ResizableWindow::backgroundColourId, p.background },
            { ListBox::backgroundColourId, transparent },
            { ListBox::outlineColourId, transparent },
            { ScrollBar::thumbColourId, p.textDim.withAlpha (0.45f) },
            { TextEditor::backgroundColourId, p.field },
            { TextEditor::textColourId, p.text },
            { TextEditor::highlightedTextColourId, p.text },
            { TextEditor::highlightColourId, p.accent.withAlpha (0.35f) },
            { TextEditor::outlineColourId, p.divider.withMultipliedAlpha (2.0f) },
            { TextEditor::focusedOutlineColourId, p.accent },
            { CaretComponent::caretColourId, p.accent },
            { Label::textColourId, p.text },
            { Label::textWhenEditingColourId, p.text },
            { ComboBox::backgroundColourId, p.field },
            { ComboBox::textColourId, p.text },
            { ComboBox::outlineColourId, p.divider.withMultipliedAlpha (2.0f) },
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

        for (const auto& [id, colour] : expected)
            EXPECT_EQ (lookAndFeel().findColour (id), colour)
                << (dark ? "dark" : "light") << " colour id 0x" << String::toHexString (id)
                << " is " << test::hex (lookAndFeel().findColour (id)) << ", wanted " << test::hex (colour);

        const auto& scheme = lookAndFeel().getCurrentColourScheme();
        EXPECT_EQ (scheme.getUIColour (LookAndFeel_V4::ColourScheme::highlightedFill), p.accent.withAlpha (0.3f));
        EXPECT_EQ (scheme.getUIColour (LookAndFeel_V4::ColourScheme::menuBackground), p.surface);
    }
}

TEST_F (ThemeTest, DefaultSansSerifComesOutAsPoppinsWithBoldAsSemiBold)
{
    const juce::Font plain (17.0f);
    const juce::Font bold (17.0f, juce::Font::bold);

    EXPECT_EQ (plain.getTypefacePtr(), lookAndFeel().getTypeface (FontWeight::Regular));
    EXPECT_EQ (bold.getTypefacePtr(), lookAndFeel().getTypeface (FontWeight::SemiBold));
    EXPECT_NE (bold.getTypefacePtr(), lookAndFeel().getTypeface (FontWeight::Bold));
    EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "SemiBold");
}

TEST_F (ThemeTest, OtherTypefaceNamesAreLeftToTheSystem)
{
    const juce::Font mono (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    const auto face = mono.getTypefacePtr();

    ASSERT_NE (face, nullptr);
    for (auto weight : { FontWeight::Regular, FontWeight::Medium, FontWeight::SemiBold, FontWeight::Bold })
        EXPECT_NE (face, lookAndFeel().getTypeface (weight));
}

TEST_F (ThemeTest, AStyleChangeOnAPoppinsFontStaysInPoppins)
{
    // Changing the style drops the font's face and looks it up by name; the
    // system's font list does not know faces made from memory.
    const auto bold = theme().font (14.0f, FontWeight::Regular).boldened();
    EXPECT_EQ (bold.getTypefacePtr(), lookAndFeel().getTypeface (FontWeight::Bold));
}

TEST_F (ThemeTest, FontsHaveTheAskedWeightAndHeight)
{
    const std::pair<FontWeight, const char*> weights[] = {
        { FontWeight::Regular, "Regular" },
        { FontWeight::Medium, "Medium" },
        { FontWeight::SemiBold, "SemiBold" },
        { FontWeight::Bold, "Bold" },
    };

    for (const auto& [weight, style] : weights)
    {
        const auto font = theme().font (14.5f, weight);
        EXPECT_EQ (font.getTypefacePtr(), lookAndFeel().getTypeface (weight)) << style;
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), style);
        EXPECT_FLOAT_EQ (font.getHeight(), 14.5f);
    }

    // Heavier weights set the same text wider.
    const juce::String sample ("Shuffle and Play");
    EXPECT_LT (theme().font (13.0f, FontWeight::Regular).getStringWidthFloat (sample),
               theme().font (13.0f, FontWeight::Bold).getStringWidthFloat (sample));
}

TEST_F (ThemeTest, StockWidgetsGetTheirFonts)
{
    juce::TextButton button ("OK");
    juce::ComboBox combo;
    auto& laf = lookAndFeel();

    struct Case
    {
        const char* what;
        juce::Font font;
        FontWeight weight;
        float height;
    };

    const Case cases[] = {
        { "text button, tall", laf.getTextButtonFont (button, 60), FontWeight::Medium, 13.0f },
        { "text button, short", laf.getTextButtonFont (button, 16), FontWeight::Medium, 13.0f },
        { "combo box", laf.getComboBoxFont (combo), FontWeight::Regular, 13.0f },
        { "popup menu", laf.getPopupMenuFont(), FontWeight::Regular, 14.0f },
        { "alert title", laf.getAlertWindowTitleFont(), FontWeight::SemiBold, 17.0f },
        { "alert message", laf.getAlertWindowMessageFont(), FontWeight::Regular, 14.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefacePtr(), laf.getTypeface (c.weight)) << c.what;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.what;
    }

    juce::Label label;
    label.setFont (juce::Font (31.0f));
    EXPECT_FLOAT_EQ (laf.getLabelFont (label).getHeight(), 31.0f);
    EXPECT_EQ (laf.getDefaultScrollbarWidth(), 12);
}
} // namespace
} // namespace zelvo

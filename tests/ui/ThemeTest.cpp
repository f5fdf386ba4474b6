/*
 * Checks the Theme singleton: installing and removing its look-and-feel as the framework default,
 * the change messages from setDark, and the colours the two palettes give stock widget colour ids.
 * The colour checks cover contrast, accent use, transparency and weaker secondary parts. The
 * remaining tests check the embedded font faces for each weight. The lifecycle test calls
 * initialise and shutdown itself. The others use ThemedTest, whose theme(), lookAndFeel() and
 * palette() give the live theme. Colour tests switch to each theme in turn and read colours back
 * through findColour, so whatever value finally stays for an id is what gets judged.
 */
#include "Rendering.h"
#include "ThemedTest.h"

namespace zelvo
{
namespace
{
class CountingListener : public juce::ChangeListener
{
public:
    // Counts every change message, so a test can tell none from one from two.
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
    // After initialise the theme's look-and-feel is the framework's default one, and the theme
    // starts dark.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), installed);
    EXPECT_TRUE (Theme::get().isDark());

    // Every weight and the icon font were made from the embedded data.
    for (auto weight : { FontWeight::Regular, FontWeight::Medium, FontWeight::SemiBold, FontWeight::Bold })
        EXPECT_NE (installed->getTypeface (weight), nullptr);
    EXPECT_TRUE (Theme::get().iconFont (20.0f).getTypefacePtr()->getName().containsIgnoreCase ("Material Icons"));

    Theme::shutdown();
    EXPECT_FALSE (Theme::exists());
    // Shutdown puts another look-and-feel back as default, so nothing keeps pointing at the
    // removed one.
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
    // Change messages are delivered asynchronously. Dispatching here makes the count final before
    // it is checked.
    theme().changes().dispatchPendingMessages();

    EXPECT_EQ (listener.count, 0);
    EXPECT_EQ (lookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), juce::Colours::red);

    theme().changes().removeChangeListener (&listener);
}

TEST_F (ThemeTest, SwitchingAnnouncesOnceAndAppliesTheOtherPalette)
{
    CountingListener listener;
    theme().changes().addChangeListener (&listener);

    // Going light applies the light palette to the window and popup menu colour ids and sends one
    // message. Going back dark sends the second.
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

// The least contrast the accessibility guidelines accept for text, and for
// large text and the parts of controls.
constexpr double forText = 4.5;
// Used for parts of controls such as the caret, outlines, arrows, ticks and slider thumbs, and for
// the menu header text.
constexpr double forControls = 3.0;

// The framework's colour scheme rewrites most colour ids and the program sets
// its own over it: whichever value stays, what a stock widget draws has to be
// readable in both themes.
TEST_F (ThemeTest, StockWidgetsDrawReadableColoursInBothThemes)
{
    using namespace juce;

    struct Case
    {
        const char* what;
        int foreground;
        int background;
        int highlight; // a translucent layer over the background, or 0
        double minimum;
    };
    const Case cases[] = {
        { "label", Label::textColourId, ResizableWindow::backgroundColourId, 0, forText },
        { "label being edited", Label::textWhenEditingColourId, TextEditor::backgroundColourId, 0, forText },
        { "text editor", TextEditor::textColourId, TextEditor::backgroundColourId, 0, forText },
        { "selected text", TextEditor::highlightedTextColourId, TextEditor::backgroundColourId, TextEditor::highlightColourId, forText },
        { "caret", CaretComponent::caretColourId, TextEditor::backgroundColourId, 0, forControls },
        { "focused editor's outline", TextEditor::focusedOutlineColourId, ResizableWindow::backgroundColourId, 0, forControls },
        { "combo box", ComboBox::textColourId, ComboBox::backgroundColourId, 0, forText },
        { "combo box arrow", ComboBox::arrowColourId, ComboBox::backgroundColourId, 0, forControls },
        { "menu item", PopupMenu::textColourId, PopupMenu::backgroundColourId, 0, forText },
        { "highlighted menu item", PopupMenu::highlightedTextColourId, PopupMenu::backgroundColourId, PopupMenu::highlightedBackgroundColourId, forText },
        { "menu header", PopupMenu::headerTextColourId, PopupMenu::backgroundColourId, 0, forControls },
        { "text button", TextButton::textColourOffId, TextButton::buttonColourId, 0, forText },
        { "text button, on", TextButton::textColourOnId, TextButton::buttonOnColourId, 0, forText },
        { "toggle button", ToggleButton::textColourId, ResizableWindow::backgroundColourId, 0, forText },
        { "tick", ToggleButton::tickColourId, ResizableWindow::backgroundColourId, 0, forControls },
        { "slider thumb", Slider::thumbColourId, ResizableWindow::backgroundColourId, 0, forControls },
        { "slider value", Slider::textBoxTextColourId, ResizableWindow::backgroundColourId, 0, forText },
        { "tooltip", TooltipWindow::textColourId, TooltipWindow::backgroundColourId, 0, forText },
        { "dialog", AlertWindow::textColourId, AlertWindow::backgroundColourId, 0, forText },
        { "progress bar", ProgressBar::foregroundColourId, ResizableWindow::backgroundColourId, 0, forControls },
    };

    using Scheme = LookAndFeel_V4::ColourScheme;
    const std::tuple<const char*, Scheme::UIColour, Scheme::UIColour, double> schemeCases[] = {
        { "scheme: text on the window", Scheme::defaultText, Scheme::windowBackground, forText },
        { "scheme: text on widgets", Scheme::defaultText, Scheme::widgetBackground, forText },
        { "scheme: menu text", Scheme::menuText, Scheme::menuBackground, forText },
        { "scheme: fill on the window", Scheme::defaultFill, Scheme::windowBackground, forControls },
    };

    for (const bool dark : { true, false })
    {
        theme().setDark (dark);
        const auto colour = [] (int id) { return lookAndFeel().findColour (id); };
        // Every backdrop is laid over the window background first, so a translucent or transparent
        // widget background is judged on what shows through it. A fully transparent one leaves
        // just this page colour.
        const auto page = colour (ResizableWindow::backgroundColourId);

        for (const auto& c : cases)
        {
            auto backdrop = page.overlaidWith (colour (c.background));
            // Selections are a translucent layer over the backdrop. The selected text is measured
            // against the mix of the two.
            if (c.highlight != 0)
                backdrop = backdrop.overlaidWith (colour (c.highlight));
            // On failure the message gives the theme, the case and both colours in hex, so the
            // colour that needs changing can be read off directly.
            EXPECT_GE (test::contrast (colour (c.foreground), backdrop), c.minimum)
                << (dark ? "dark: " : "light: ") << c.what << ", " << test::hex (colour (c.foreground)) << " on "
                << test::hex (backdrop);
        }

        // The colour scheme is checked on its own as well, since widgets drawn straight from the
        // scheme bypass the colour ids above.
        const auto& scheme = lookAndFeel().getCurrentColourScheme();
        for (const auto& [what, foreground, background, minimum] : schemeCases)
            EXPECT_GE (test::contrast (scheme.getUIColour (foreground), scheme.getUIColour (background)), minimum)
                << (dark ? "dark: " : "light: ") << what;
    }
}

TEST_F (ThemeTest, TheAccentMarksFocusSelectionAndWhatIsOn)
{
    using namespace juce;

    const std::initializer_list<int> accented { TextEditor::focusedOutlineColourId, CaretComponent::caretColourId,
                                                TextButton::buttonOnColourId, ToggleButton::tickColourId,
                                                Slider::thumbColourId, Slider::trackColourId,
                                                ProgressBar::foregroundColourId };
    const std::initializer_list<int> selections { TextEditor::highlightColourId, PopupMenu::highlightedBackgroundColourId };

    for (const bool dark : { true, false })
    {
        theme().setDark (dark);
        SCOPED_TRACE (dark ? "dark" : "light");
        const auto accent = palette().accent;

        for (const int id : accented)
            EXPECT_EQ (lookAndFeel().findColour (id), accent) << "colour id 0x" << String::toHexString (id);

        // Selections are tinted with it, and what is selected shows through.
        for (const int id : selections)
        {
            const auto tint = lookAndFeel().findColour (id);
            // Selection colours are the accent with reduced alpha: forcing the alpha to 1 must
            // give the accent back, and the tint must not be opaque.
            EXPECT_EQ (tint.withAlpha (1.0f), accent) << "colour id 0x" << String::toHexString (id);
            EXPECT_FALSE (tint.isOpaque()) << "colour id 0x" << String::toHexString (id);
        }
    }
}

TEST_F (ThemeTest, ListsAndValueBoxesLetThePageShowThrough)
{
    using namespace juce;

    const std::initializer_list<int> transparentParts { ListBox::backgroundColourId, ListBox::outlineColourId,
                                                        Slider::textBoxOutlineColourId };

    for (const bool dark : { true, false })
    {
        theme().setDark (dark);
        // These ids must be fully transparent in both themes, so the page behind a list or a
        // slider's value box shows unchanged.
        for (const int id : transparentParts)
            EXPECT_TRUE (lookAndFeel().findColour (id).isTransparent())
                << (dark ? "dark" : "light") << " colour id 0x" << String::toHexString (id);
    }
}

TEST_F (ThemeTest, SecondaryColoursAreWeakerThanText)
{
    using namespace juce;

    // Each weaker colour, the text it stands beside and what both are drawn on.
    const std::tuple<int, int, int> cases[] = {
        { PopupMenu::headerTextColourId, PopupMenu::textColourId, PopupMenu::backgroundColourId },
        { ComboBox::arrowColourId, ComboBox::textColourId, ComboBox::backgroundColourId },
        { ToggleButton::tickDisabledColourId, ToggleButton::textColourId, ResizableWindow::backgroundColourId },
        { ScrollBar::thumbColourId, Label::textColourId, ResizableWindow::backgroundColourId },
        { TextEditor::outlineColourId, TextEditor::textColourId, TextEditor::backgroundColourId },
    };

    for (const bool dark : { true, false })
    {
        theme().setDark (dark);
        const auto colour = [] (int id) { return lookAndFeel().findColour (id); };
        for (const auto& [weaker, text, background] : cases)
        {
            // As in the contrast test, the widget's background is laid over the window background
            // before measuring.
            const auto backdrop = colour (ResizableWindow::backgroundColourId).overlaidWith (colour (background));
            const auto weak = test::contrast (colour (weaker), backdrop);
            // A contrast above 1.1 keeps the weaker colour visible at all. Staying below the
            // text's own contrast on the same backdrop keeps it weaker than the text.
            EXPECT_GT (weak, 1.1) << (dark ? "dark" : "light") << " colour id 0x" << String::toHexString (weaker) << " is not seen";
            EXPECT_LT (weak, test::contrast (colour (text), backdrop))
                << (dark ? "dark" : "light") << " colour id 0x" << String::toHexString (weaker);
        }
    }
}

TEST_F (ThemeTest, DefaultSansSerifComesOutAsPoppinsWithBoldAsSemiBold)
{
    const juce::Font plain (17.0f);
    const juce::Font bold (17.0f, juce::Font::bold);

    EXPECT_EQ (plain.getTypefacePtr(), lookAndFeel().getTypeface (FontWeight::Regular));
    // A plain font request for bold gets the SemiBold face, not the Bold one.
    EXPECT_EQ (bold.getTypefacePtr(), lookAndFeel().getTypeface (FontWeight::SemiBold));
    EXPECT_NE (bold.getTypefacePtr(), lookAndFeel().getTypeface (FontWeight::Bold));
    EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "SemiBold");
}

TEST_F (ThemeTest, OtherTypefaceNamesAreLeftToTheSystem)
{
    const juce::Font mono (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    const auto face = mono.getTypefacePtr();

    ASSERT_NE (face, nullptr);
    // The default monospaced face must not be replaced by any of the four embedded faces.
    for (auto weight : { FontWeight::Regular, FontWeight::Medium, FontWeight::SemiBold, FontWeight::Bold })
        EXPECT_NE (face, lookAndFeel().getTypeface (weight));
}

TEST_F (ThemeTest, AStyleChangeOnAPoppinsFontStaysInPoppins)
{
    // Changing the style drops the font's face and looks it up by name; the
    // system's font list does not know faces made from memory.
    const auto bold = theme().font (14.0f, FontWeight::Regular).boldened();
    // The style change looks the face up again by name, and it still resolves to the embedded Bold
    // face.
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
    // The wider rendering of the same text shows that the Bold face really differs from Regular.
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
    // A label's own font height is kept by getLabelFont.
    EXPECT_FLOAT_EQ (laf.getLabelFont (label).getHeight(), 31.0f);
    EXPECT_EQ (laf.getDefaultScrollbarWidth(), 12);
}
} // namespace
} // namespace zelvo

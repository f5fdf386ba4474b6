#include "ThemedTest.h"
#include "XWindows.h"
#include "ui/ThemeChoice.h"
#include "ui/WindowTheme.h"

namespace zelvo
{
namespace
{
using WindowTheme = test::ThemedTest;

TEST_F (WindowTheme, TheTitleBarVariantFollowsTheTheme)
{
    test::XWindows::ignoreErrors();
    test::XWindows x;
    ASSERT_TRUE (x.isConnected()) << "needs an X display";

    juce::DocumentWindow window ("Window theme test", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (true);
    window.setBounds (10, 10, 300, 200);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto handle = (test::XWindows::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());

    EXPECT_FALSE (x.textProperty (handle, "_GTK_THEME_VARIANT").has_value());

    applyWindowTheme (window);
    EXPECT_EQ (x.textProperty (handle, "_GTK_THEME_VARIANT"), std::optional<juce::String> ("dark"));

    theme().setDark (false);
    applyWindowTheme (window);
    EXPECT_EQ (x.textProperty (handle, "_GTK_THEME_VARIANT"), std::optional<juce::String> ("light"));

    // Any component of the window will do.
    juce::Component child;
    window.setContentNonOwned (&child, false);
    theme().setDark (true);
    applyWindowTheme (child);
    EXPECT_EQ (x.textProperty (handle, "_GTK_THEME_VARIANT"), std::optional<juce::String> ("dark"));
    window.clearContentComponent();
}

TEST (ThemeChoice, DarkSystemOrAnythingElseLight)
{
    const struct
    {
        const char* setting;
        bool systemDark;
        bool dark;
    } cases[] = {
        { "dark", false, true },    { "dark", true, true },     { "system", true, true },
        { "system", false, false }, { "light", true, false },   { "light", false, false },
        { "", true, false },        { "Dark", true, false },    { "System", true, false },
        { "solarized", true, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (themeSettingIsDark (c.setting, c.systemDark), c.dark) << c.setting << " " << c.systemDark;
}

TEST_F (WindowTheme, AComponentWithoutAWindowIsLeftAlone)
{
    juce::Component loose;
    applyWindowTheme (loose);
    SUCCEED();
}
} // namespace
} // namespace zelvo

/*
 * Checks that applyWindowTheme marks a window that uses the native title bar with the theme's GTK
 * variant and gives it the program's icon, and that themeSettingIsDark picks dark only for an
 * exact "dark", or for "system" on a dark system. The window tests run under ThemedTest, so a
 * Theme is set up and shut down around each one, and theme().setDark changes what the next
 * applyWindowTheme writes. The results are read back through a separate XWindows connection to the
 * same display.
 */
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
    // This must come before the window opens: on a screen without a window manager the framework
    // asks about atoms that do not exist.
    test::XWindows::ignoreErrors();
    test::XWindows x;
    ASSERT_TRUE (x.isConnected()) << "needs an X display";

    juce::DocumentWindow window ("Window theme test", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (true);
    window.setBounds (10, 10, 300, 200);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The peer's native handle is the X window id; going through pointer_sized_uint turns the
    // pointer into the XWindows::Window number.
    const auto handle = (test::XWindows::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());

    // Neither property is set beforehand, so the checks that follow show that applyWindowTheme
    // itself sets them.
    EXPECT_FALSE (x.textProperty (handle, "_GTK_THEME_VARIANT").has_value());
    EXPECT_TRUE (x.iconSizes (handle).empty());

    applyWindowTheme (window);
    EXPECT_EQ (x.textProperty (handle, "_GTK_THEME_VARIANT"), std::optional<juce::String> ("dark"));

    // The program's icon comes with it, at the sizes task bars pick from.
    const std::vector<std::pair<int, int>> sizes { { 16, 16 }, { 24, 24 }, { 32, 32 }, { 48, 48 }, { 64, 64 }, { 128, 128 } };
    EXPECT_EQ (x.iconSizes (handle), sizes);
    // _NET_WM_ICON holds each picture as width, height, then width*height pixels, here in the
    // order checked just above. The 32 pixel picture starts after 2+16*16 values for the 16
    // picture and 2+24*24 for the 24 one, plus its own 2 size values.
    const auto pixels = x.numbersProperty (handle, "_NET_WM_ICON");
    int opaque = 0;
    // The top byte of each pixel is its alpha; a pixel counts when that is above 0x80, and more
    // than 256 of the 1024 must count.
    for (int i = 0; i < 32 * 32; ++i)
        opaque += (pixels[2 + 16 * 16 + 2 + 24 * 24 + 2 + (size_t) i] >> 24) > 0x80 ? 1 : 0;
    EXPECT_GT (opaque, 32 * 32 / 4) << "the 32 pixel icon is mostly empty";

    theme().setDark (false);
    applyWindowTheme (window);
    EXPECT_EQ (x.textProperty (handle, "_GTK_THEME_VARIANT"), std::optional<juce::String> ("light"));

    // Any component of the window will do.
    juce::Component child;
    // The window does not own child, and the content is cleared before child goes out of scope.
    window.setContentNonOwned (&child, false);
    theme().setDark (true);
    // Given a child, applyWindowTheme still reaches the top-level window's handle.
    applyWindowTheme (child);
    EXPECT_EQ (x.textProperty (handle, "_GTK_THEME_VARIANT"), std::optional<juce::String> ("dark"));
    window.clearContentComponent();
}

TEST (ThemeChoice, DarkSystemOrAnythingElseLight)
{
    // The setting is matched case-sensitively: "Dark" and "System" count as light, as do empty and
    // unknown values.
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
    // The component has no peer, and the test only asks that this returns without failing.
    applyWindowTheme (loose);
    SUCCEED();
}
} // namespace
} // namespace zelvo

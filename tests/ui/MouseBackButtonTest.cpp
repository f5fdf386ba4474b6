#include "XWindows.h"
#include "support/Subprocess.h"
#include "support/WaitFor.h"
#include "ui/MouseBackButton.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
void xdotool (const std::vector<std::string>& arguments)
{
    std::vector<std::string> command { "/usr/bin/xdotool" };
    command.insert (command.end(), arguments.begin(), arguments.end());
    test::Subprocess process (command);
    ASSERT_EQ (process.waitForExit (10000), std::optional<int> (0));
}

TEST (MouseBackButton, ReportsTheBackButtonInsideTheWindowOnly)
{
    test::XWindows::ignoreErrors();

    // In the bottom right corner, clear of the windows other tests may show
    // on the same screen at the same time.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    juce::DocumentWindow window ("Back button test", juce::Colours::black, 0);
    window.setBounds (screen.getRight() - 230, screen.getBottom() - 110, 200, 100);
    window.setVisible (true);
    juce::Component other;
    other.setBounds (screen.getRight() - 230, screen.getBottom() - 230, 200, 100);
    other.addToDesktop (0);
    other.setVisible (true);

    auto handle = [] (juce::Component& c) { return (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (c.getPeer()->getNativeHandle()); };
    test::XWindows x;
    ASSERT_TRUE (test::waitUntil ([&] { return x.isMapped (handle (window)) && x.isMapped (handle (other)); }));

    int backs = 0;
    MouseBackButton watcher ([&] { ++backs; });
    watcher.watch (window);

    const auto id = std::to_string (handle (window));
    const std::vector<std::string> backInTheWindow { "mousemove", "--window", id, "100", "50", "click", "8" };
    xdotool (backInTheWindow);
    EXPECT_TRUE (test::waitUntil ([&] { return backs == 1; }));

    // Ordinary buttons and other windows are not ours to report. The server
    // keeps the order of the clicks, so once a last back press in the window
    // has been reported, the ones before it have been dealt with.
    xdotool ({ "click", "1", "click", "3", "click", "9" });
    const auto outside = other.getScreenBounds().getCentre();
    xdotool ({ "mousemove", std::to_string (outside.x), std::to_string (outside.y), "click", "8" });
    xdotool (backInTheWindow);
    EXPECT_TRUE (test::waitUntil ([&] { return backs >= 2; }));
    EXPECT_EQ (backs, 2);

    // Released, nothing is reported any more: no later press can show that,
    // so the loop runs for a while.
    watcher.release();
    xdotool (backInTheWindow);
    test::runMessageLoopFor (300);
    EXPECT_EQ (backs, 2);
}
} // namespace
} // namespace zelvo

#include "XWindows.h"
#include "support/Subprocess.h"
#include "ui/MouseBackButton.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
bool runUntil (const std::function<bool()>& done, int timeoutMs = 5000)
{
    for (int waited = 0; waited < timeoutMs && ! done(); waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return done();
}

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
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    int backs = 0;
    MouseBackButton watcher ([&] { ++backs; });
    watcher.watch (window);

    const auto id = std::to_string ((unsigned long) reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle()));
    xdotool ({ "mousemove", "--window", id, "100", "50", "click", "8" });
    EXPECT_TRUE (runUntil ([&] { return backs == 1; }));

    // Ordinary buttons and other windows are not ours to report.
    xdotool ({ "click", "1", "click", "3", "click", "9" });
    const auto outside = other.getScreenBounds().getCentre();
    xdotool ({ "mousemove", std::to_string (outside.x), std::to_string (outside.y), "click", "8" });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (backs, 1);

    watcher.release();
    xdotool ({ "mousemove", "--window", id, "100", "50", "click", "8" });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (backs, 1);
}
} // namespace
} // namespace zelvo

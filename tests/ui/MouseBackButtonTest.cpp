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

    juce::DocumentWindow window ("Back button test", juce::Colours::black, 0);
    window.setBounds (40, 40, 300, 200);
    window.setVisible (true);
    juce::Component other;
    other.setBounds (500, 40, 200, 200);
    other.addToDesktop (0);
    other.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    int backs = 0;
    MouseBackButton watcher ([&] { ++backs; });
    watcher.watch (window);

    const auto id = std::to_string ((unsigned long) reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle()));
    xdotool ({ "mousemove", "--sync", "--window", id, "100", "100", "click", "8" });
    EXPECT_TRUE (runUntil ([&] { return backs == 1; }));

    // Ordinary buttons and other windows are not ours to report.
    xdotool ({ "click", "1", "click", "3", "click", "9" });
    xdotool ({ "mousemove", "--sync", "600", "100", "click", "8" });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (backs, 1);

    watcher.release();
    xdotool ({ "mousemove", "--sync", "--window", id, "100", "100", "click", "8" });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (backs, 1);
}
} // namespace
} // namespace zelvo

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo::test
{
/** The alert window that is modal now, waiting for one to come; nullptr
    when none came in time. */
juce::AlertWindow* waitForAlert (int timeoutMs = 5000);

/** Clicks the alert's button with that label and waits until the alert has
    gone and its answer has been delivered; a test failure when there is no
    such button. */
void pressAlertButton (juce::AlertWindow& alert, const juce::String& label);
} // namespace zelvo::test

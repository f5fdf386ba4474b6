#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo::test
{
/** The alert window that has come up modally, waiting for it; null when
    none came in time. */
juce::AlertWindow* openAlert (int timeoutMs = 5000);

/** Presses the alert's button with that text and waits for the alert to go;
    a test failure when there is no such button. */
void pressAlertButton (juce::AlertWindow& alert, const juce::String& label);
} // namespace zelvo::test

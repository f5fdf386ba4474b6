/*
 * Test helpers that find the modal alert by polling the message loop and press its buttons by
 * label.
 */
#include "AlertWindows.h"

#include "support/WaitFor.h"

#include <gtest/gtest.h>

namespace zelvo::test
{
juce::AlertWindow* openAlert (int timeoutMs)
{
    juce::AlertWindow* alert = nullptr;
    waitUntil ([&] {
        alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return alert != nullptr;
    }, timeoutMs);
    return alert;
}

void pressAlertButton (juce::AlertWindow& alert, const juce::String& label)
{
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == label)
        {
            b->triggerClick();
            // Waiting for the modal to end and then flushing the queue lets the alert's result
            // callback run before the test continues.
            waitUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
            deliverPendingMessages();
            return;
        }
    ADD_FAILURE() << "no button " << label;
}
} // namespace zelvo::test

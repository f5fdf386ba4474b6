/*
 * Drives the Dialogs helpers through real JUCE alert windows. Each test opens a dialog, finds it
 * as the current modal component, and presses a button or key on it. It then checks whether the
 * callback ran, and with what text. openAlert and press assume only one alert is modal at a time,
 * so press waits for the modal stack to empty before the next case opens another dialog. Callbacks
 * are checked only after pending messages are delivered, so one that runs from the message queue
 * has had its chance to run.
 */
#include "ThemedTest.h"
#include "XWindows.h"
#include "support/WaitFor.h"
#include "ui/Dialogs.h"

namespace zelvo
{
namespace
{
class DialogsTest : public test::ThemedTest
{
protected:
    // Alert windows go on a screen without a window manager.
    void SetUp() override
    {
        ThemedTest::SetUp();
        test::XWindows::ignoreErrors();
    }
};

// Polls until the modal component is an AlertWindow and returns it; the result is null only if
// waitUntil gives up, which callers check with ASSERT_NE.
juce::AlertWindow* openAlert()
{
    juce::AlertWindow* alert = nullptr;
    test::waitUntil ([&] {
        alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return alert != nullptr;
    });
    return alert;
}

// Searches only the direct children of parent and matches the button text exactly; returns null
// when no button carries that label.
juce::Button* buttonLabelled (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

// Clicks the labelled button on the open alert, then waits until nothing is modal, so the next
// dialog a caller opens is not mistaken for this one. An ASSERT_NE in a void helper only returns
// from the helper, so the calling test keeps running after a failed lookup.
void press (const juce::String& label)
{
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    auto* button = buttonLabelled (*alert, label);
    ASSERT_NE (button, nullptr) << label;
    button->triggerClick();
    test::waitUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
}

TEST_F (DialogsTest, ConfirmRunsOnlyOnItsOwnButton)
{
    // Each case pairs a button with whether the confirm callback should run: Remove runs it and
    // Cancel does not.
    for (const auto& [button, runs] : { std::pair<const char*, bool> { "Remove", true }, { "Cancel", false } })
    {
        bool ran = false;
        Dialogs::confirm ("Remove from library", "Remove \"A\" from your ZELVO library?", "Remove", [&] { ran = true; });

        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        // The dialog's title becomes the alert window's component name.
        EXPECT_EQ (alert->getName(), "Remove from library");
        EXPECT_NE (buttonLabelled (*alert, "Cancel"), nullptr);

        press (button);
        test::deliverPendingMessages();
        EXPECT_EQ (ran, runs) << button;
    }
}

TEST_F (DialogsTest, PromptPassesTheTrimmedTextAndIgnoresBlankOrCancelled)
{
    struct Case
    {
        const char* typed;
        const char* button;
        std::optional<juce::String> received;
    };
    // Each case types over the prefilled start value. Surrounding spaces are trimmed, while blank
    // text, empty text or Cancel leave received as nullopt because the callback never fires.
    const Case cases[] = {
        { "  Road trip  ", "OK", juce::String ("Road trip") },
        { "   ", "OK", std::nullopt },
        { "", "OK", std::nullopt },
        { "Kept", "Cancel", std::nullopt },
    };

    for (const auto& c : cases)
    {
        // A fresh optional per case, so a call left over from an earlier case cannot make this one
        // pass.
        std::optional<juce::String> received;
        Dialogs::promptForText ("New playlist", "Name", "start", [&] (const juce::String& text) { received = text; });

        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr);
        // The alert's text field is found by the name text.
        auto* editor = alert->getTextEditor ("text");
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getText(), "start");
        editor->setText (c.typed);

        press (c.button);
        test::deliverPendingMessages();
        EXPECT_EQ (received, c.received) << c.typed << " / " << c.button;
    }
}

TEST_F (DialogsTest, ReturnAnswersOkAndEscapeCancels)
{
    juce::String received;
    Dialogs::promptForText ("Rename playlist", "Name", "Mix", [&] (const juce::String& text) { received = text; });
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    // The cast makes the call through Component, where keyPressed is public, rather than through
    // AlertWindow.
    static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Return accepts the prefilled Mix unchanged, so the callback receives a non-empty string.
    test::waitUntil ([&] { return received.isNotEmpty(); });
    EXPECT_EQ (received, "Mix");

    received = {};
    Dialogs::promptForText ("Rename playlist", "Name", "Mix", [&] (const juce::String& text) { received = text; });
    alert = openAlert();
    ASSERT_NE (alert, nullptr);
    static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Escape closes the alert without calling back, so received stays empty even after the queue
    // is drained.
    test::waitUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    test::deliverPendingMessages();
    EXPECT_TRUE (received.isEmpty());
}
} // namespace
} // namespace zelvo

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zelvo
{
/** The program's two small questions to the user, shared by every page.
    Both return at once; the answer arrives later on the message thread. */
namespace Dialogs
{
/** An alert without icon whose buttons are the confirm label and "Cancel";
    `onConfirm` runs only when the user confirms. */
void confirm (const juce::String& title, const juce::String& message, const juce::String& confirmLabel,
              std::function<void()> onConfirm);

/** An alert without icon with the message, one text editor named "text"
    holding the initial text, "OK" (Return) and "Cancel" (Escape). On "OK" the
    entered text, trimmed, goes to `onText` unless it is empty. */
void promptForText (const juce::String& title, const juce::String& message, const juce::String& initialText,
                    std::function<void (const juce::String&)> onText);

/** An alert without icon that tells the user something, with "OK". */
void tell (const juce::String& title, const juce::String& message);
} // namespace Dialogs
} // namespace zelvo

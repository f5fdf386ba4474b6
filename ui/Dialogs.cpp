/*
 * Wraps JUCE alert windows into three non-blocking dialogs: a two-button confirmation, a one-line
 * text prompt and a plain notice. Each function returns as soon as its window is up, and any
 * answer reaches the caller's callback later on the message thread. The prompt builds its own
 * AlertWindow so it can style and focus the text editor, and hands ownership of that window to the
 * modal machinery.
 */
#include "ui/Dialogs.h"

#include "ui/Theme.h"

namespace zelvo
{
namespace
{
// The result the confirming or "OK" button reports; each check below compares against it, so
// confirm's first button and the prompt's "OK" must keep this value.
constexpr int okResult = 1;
} // namespace

void Dialogs::confirm (const juce::String& title, const juce::String& message, const juce::String& confirmLabel,
                       std::function<void()> onConfirm)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::NoIcon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton (confirmLabel)
                       .withButton ("Cancel");

    // The callback is moved into the lambda so it lives as long as the pending window; a null
    // callback still shows the alert but does nothing on confirm.
    juce::AlertWindow::showAsync (options, [run = std::move (onConfirm)] (int result) {
        // The first button answers 1, the last (Cancel) and Escape 0.
        if (result == okResult && run != nullptr)
            run();
    });
}

void Dialogs::promptForText (const juce::String& title, const juce::String& message, const juce::String& initialText,
                             std::function<void (const juce::String&)> onText)
{
    // Not owned here: enterModalState below is told to delete the window once it is dismissed.
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("text", initialText);
    if (auto* editor = window->getTextEditor ("text"))
    {
        editor->setFont (Theme::get().font (15.0f, FontWeight::Regular));
        editor->applyFontToAllText (Theme::get().font (15.0f, FontWeight::Regular));
        // Selecting the initial text lets the first keystroke replace it.
        editor->selectAll();
    }
    window->addButton ("OK", okResult, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window may be deleted before its callback runs, so the callback reads the text only
    // through this guarded pointer and returns if it is already null.
    juce::Component::SafePointer<juce::AlertWindow> safe (window);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, take = std::move (onText)] (int result) {
                                 if (result != okResult || safe == nullptr || take == nullptr)
                                     return;
                                 // Whitespace around the text is dropped, so "  Mix  " arrives as
                                 // "Mix" and an answer of only spaces is never passed on.
                                 const auto text = safe->getTextEditorContents ("text").trim();
                                 if (text.isNotEmpty())
                                     take (text);
                             }),
                             true);

    // The name can be typed at once.
    if (auto* editor = window->getTextEditor ("text"); editor != nullptr && editor->isShowing())
        editor->grabKeyboardFocus();
}

void Dialogs::tell (const juce::String& title, const juce::String& message)
{
    // A null callback: the notice needs no answer.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK"),
                                  nullptr);
}
} // namespace zelvo

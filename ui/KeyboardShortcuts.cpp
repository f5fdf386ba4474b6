#include "ui/KeyboardShortcuts.h"

namespace zelvo
{
namespace
{
// The letter of a Ctrl combination, lower-cased. With Ctrl held, X11 reports
// a control character as the text (Ctrl+E is 0x05, and Ctrl+Return is a
// carriage return like Ctrl+M), so the key code, which carries the letter's
// key symbol, is looked at first.
juce::juce_wchar letterOf (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z'))
        return juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);

    const auto text = key.getTextCharacter();
    return text > ' ' ? juce::CharacterFunctions::toLowerCase (text) : 0;
}

ShortcutAction ctrlShortcut (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey)
        return ShortcutAction::previous;
    if (code == juce::KeyPress::rightKey)
        return ShortcutAction::next;
    if (code == juce::KeyPress::upKey)
        return ShortcutAction::volumeUp;
    if (code == juce::KeyPress::downKey)
        return ShortcutAction::volumeDown;

    switch (letterOf (key))
    {
        case 'e': return ShortcutAction::showEqualiser;
        case 'f': return ShortcutAction::showSearch;
        case 'l': return ShortcutAction::showLyrics;
        case 'q': return ShortcutAction::quit;
        case 'm': return ShortcutAction::toggleMute;
        case 'n': return ShortcutAction::toggleMiniPlayer;
        case 's': return ShortcutAction::toggleShuffle;
        case 't': return ShortcutAction::cycleRepeat;
        default: break;
    }

    return ShortcutAction::none;
}
} // namespace

ShortcutAction shortcutFor (const juce::KeyPress& key, bool textEditorHasFocus)
{
    const auto code = key.getKeyCode();
    const auto modifiers = key.getModifiers();

    if (code == juce::KeyPress::spaceKey)
        return textEditorHasFocus ? ShortcutAction::none : ShortcutAction::togglePlay;

    if (modifiers.isCtrlDown())
        if (const auto action = ctrlShortcut (key); action != ShortcutAction::none)
            return action;

    if (modifiers.isAltDown() && code == juce::KeyPress::leftKey)
        return ShortcutAction::back;

    if (textEditorHasFocus)
        return ShortcutAction::none;

    if (code == juce::KeyPress::rightKey)
        return ShortcutAction::seekForward;
    if (code == juce::KeyPress::leftKey)
        return ShortcutAction::seekBackward;

    return ShortcutAction::none;
}
} // namespace zelvo

/*
 * Text helpers that trim song titles by cutting at separators or taking off a bracketed ending.
 */
#include "online/TitleText.h"

namespace zelvo::titleText
{
juce::String cutBeforeEach (juce::String text, std::initializer_list<const char*> separators)
{
    for (auto separator : separators)
    {
        // The search starts at index 1, so a separator at the very start never cuts the text to
        // nothing.
        const auto at = text.indexOfIgnoreCase (1, separator);
        if (at >= 1)
            text = text.substring (0, at);
    }
    return text;
}

std::optional<juce::String> takeBracketedEnding (juce::String& text)
{
    text = text.trimEnd();
    const auto close = text.getLastCharacter();
    if (close != ')' && close != ']')
        return std::nullopt;

    // "Song (Live)" gives "Live" and leaves "Song " with its blank; at < 1 covers a missing opener
    // and a bracket opening the whole text.
    const auto at = text.lastIndexOfChar (close == ')' ? '(' : '[');
    if (at < 1)
        return std::nullopt;

    const auto inside = text.substring (at + 1, text.length() - 1);
    text = text.substring (0, at);
    return inside;
}
} // namespace zelvo::titleText

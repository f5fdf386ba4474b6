#include "library/SearchQuery.h"

namespace zelvo
{
juce::StringArray splitSearchWords (const juce::String& query)
{
    juce::StringArray words;
    juce::String word;
    bool inQuotes = false;

    const auto finishWord = [&]
    {
        if (word.isNotEmpty())
            words.add (word);
        word.clear();
    };

    // Held here: the characters are read from it to the end.
    const auto trimmed = query.trim();
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '"')
        {
            // A quote ends the word before it, and the phrase it closes.
            finishWord();
            inQuotes = ! inQuotes;
        }
        else if (! inQuotes && (c == ' ' || c == '\t' || c == '\n' || c == '\r'))
        {
            finishWord();
        }
        else
        {
            word += c;
        }
    }

    finishWord();
    return words;
}
} // namespace zelvo

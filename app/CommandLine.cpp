/*
 * Converts between command lines and existing files. tokeniseCommandLine splits on whitespace
 * outside double quotes, unquoteToken strips one layer of quotes, and existingItems resolves paths
 * and keeps those that exist. joinArguments builds a line in that shape, making existing relative
 * arguments absolute and double-quoting any that contain whitespace.
 */
#include "app/CommandLine.h"

namespace zelvo
{
namespace
{
bool isSeparator (juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isQuote (juce::juce_wchar c)
{
    return c == '"' || c == '\'';
}

juce::File resolve (const juce::String& path, const juce::File& relativeTo)
{
    if (path.isEmpty())
        return {};

    // A path starting with '~' goes to juce::File as it stands rather than under relativeTo.
    if (juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return juce::File (path);

    return relativeTo.getChildFile (path);
}
} // namespace

juce::StringArray tokeniseCommandLine (const juce::String& commandLine)
{
    // Each token is copied once, from where it starts to where it ends, so
    // that a long command line costs time in proportion to its length.
    juce::StringArray tokens;
    auto tokenStart = commandLine.getCharPointer();
    bool inQuotes = false;
    bool inToken = false;

    auto p = commandLine.getCharPointer();
    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (! inQuotes && isSeparator (c))
        {
            if (inToken)
                tokens.add (juce::String (tokenStart, p));
            inToken = false;
            continue;
        }

        if (! inToken)
            tokenStart = p;
        // Only double quotes group, and they stay in the token; an unclosed quote runs to the end.
        // For example, a "b c" d gives a, "b c" and d.
        if (c == '"')
            inQuotes = ! inQuotes;
        inToken = true;
    }

    if (inToken)
        tokens.add (juce::String (tokenStart, p));

    return tokens;
}

juce::String unquoteToken (const juce::String& token)
{
    if (token.isEmpty() || ! isQuote (token[0]))
        return token;

    auto rest = token.substring (1);
    // Either kind of quote is dropped at the end, matching or not. 'a" gives a, and quotes inside
    // are kept.
    if (rest.isNotEmpty() && isQuote (rest.getLastCharacter()))
        rest = rest.dropLastCharacters (1);
    return rest;
}

juce::Array<juce::File> existingItems (const juce::String& commandLine, const juce::File& relativeTo)
{
    juce::Array<juce::File> items;
    for (const auto& token : tokeniseCommandLine (commandLine))
    {
        const auto file = resolve (unquoteToken (token), relativeTo);
        if (file != juce::File() && file.exists())
            items.add (file);
    }
    return items;
}

juce::String joinArguments (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    juce::StringArray parts;

    for (auto argument : arguments)
    {
        // Arguments that don't exist under workingFolder, such as options, stay unchanged.
        if (argument.isNotEmpty() && ! juce::File::isAbsolutePath (argument))
        {
            const auto candidate = workingFolder.getChildFile (argument);
            if (candidate.exists())
                argument = candidate.getFullPathName();
        }

        // For example, My Song.flac in /music becomes "/music/My Song.flac".
        const bool needsQuotes = argument.containsAnyOf (" \t\r\n") && ! argument.isQuotedString();
        parts.add (needsQuotes ? argument.quoted ('"') : argument);
    }

    return parts.joinIntoString (" ");
}
} // namespace zelvo

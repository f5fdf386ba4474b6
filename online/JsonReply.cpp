/*
 * Guards JUCE's JSON parser with a nesting scan and a UTF-8 check, then reads members of the
 * parsed var by type. Each reader returns a neutral value whenever a member is missing or has
 * another type.
 */
#include "online/JsonReply.h"

#include <cmath>

namespace zelvo::jsonReply
{
bool nestsAtMost (const juce::String& text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Inside a string, brackets are ignored and a backslash makes the next character plain, so
        // an escaped quote does not end the string.
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // Example: "[[1]]" with limit 1 fails at the second "[", because depth becomes 2.
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

juce::var parse (const juce::String& text)
{
    // The linear scan runs before JUCE's recursive parser ever sees the text.
    if (text.isEmpty() || ! nestsAtMost (text, maxDepth))
        return {};

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}

juce::var parse (const juce::MemoryBlock& body)
{
    if (body.isEmpty())
        return {};

    const auto* data = static_cast<const char*> (body.getData());
    // The size is passed because the body need not end with a zero byte; invalid UTF-8 gives void.
    if (! juce::CharPointer_UTF8::isValidString (data, (int) body.getSize()))
        return {};

    return parse (juce::String::fromUTF8 (data, (int) body.getSize()));
}

juce::String text (const juce::var& object, const juce::Identifier& name)
{
    const auto& member = object[name];
    return member.isString() ? member.toString() : juce::String();
}

double number (const juce::var& object, const juce::Identifier& name, double fallback)
{
    const auto& member = object[name];
    // A bool reads as 1.0 or 0.0; infinity or NaN gives the fallback.
    if (member.isInt() || member.isInt64() || member.isDouble() || member.isBool())
    {
        const auto value = (double) member;
        return std::isfinite (value) ? value : fallback;
    }
    return fallback;
}

bool flag (const juce::var& object, const juce::Identifier& name)
{
    const auto& member = object[name];
    // Only a real JSON true counts; the string "true" or the number 1 reads as false.
    return member.isBool() && (bool) member;
}

juce::var object (const juce::var& object, const juce::Identifier& name)
{
    const auto& member = object[name];
    return member.isObject() && ! member.isArray() ? member : juce::var();
}

juce::Array<juce::var> array (const juce::var& object, const juce::Identifier& name)
{
    if (const auto* elements = object[name].getArray())
        return *elements;
    return {};
}
} // namespace zelvo::jsonReply

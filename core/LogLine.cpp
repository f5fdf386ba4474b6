/*
 * Builds the text of one log line from a local timestamp, the level name, and the area and message
 * after clean() has escaped risky characters and cut them to length.
 */
#include "core/LogLine.h"

namespace zelvo
{
namespace
{
// Characters that end a line on some reader or turn the text around on a
// terminal: a tag holding them could pass for a line of its own.
bool needsEscape (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f)
        || c == 0x200e || c == 0x200f
        || (c >= 0x2028 && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069)
        || c == 0xfeff;
}

juce::String escape (juce::juce_wchar c)
{
    switch (c)
    {
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        default: break;
    }

    if (c <= 0xff)
        return "\\x" + juce::String::toHexString ((int) c).paddedLeft ('0', 2);
    return "\\u" + juce::String::toHexString ((int) c).paddedLeft ('0', 4);
}
} // namespace

juce::String LogLine::format (juce::Time time, LogLevel level, const juce::String& area, const juce::String& message)
{
    return timestamp (time) + " " + levelName (level) + " [" + clean (area, maxAreaLength) + "] "
         + clean (message, maxMessageLength);
}

juce::String LogLine::timestamp (juce::Time time)
{
    // juce::Time months are zero-based, hence the +1.
    return juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                                    time.getYear(), time.getMonth() + 1, time.getDayOfMonth(),
                                    time.getHours(), time.getMinutes(), time.getSeconds(),
                                    time.getMilliseconds());
}

juce::String LogLine::levelName (LogLevel level)
{
    switch (level)
    {
        case LogLevel::debug:   return "debug";
        case LogLevel::info:    return "info";
        case LogLevel::warning: return "warning";
        case LogLevel::error:   return "error";
    }
    // Reached only by a value outside the enumeration, which then reads as error.
    return "error";
}

juce::String LogLine::clean (const juce::String& text, int maxLength)
{
    juce::String result;
    // Reserves up to four UTF-8 bytes per kept character, plus a few bytes for the ellipsis.
    result.preallocateBytes ((size_t) juce::jmin (text.getNumBytesAsUTF8(), (size_t) maxLength * 4) + 8);

    int length = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto piece = needsEscape (c) ? escape (c) : juce::String::charToString (c);

        // Length counts output characters, escapes included, so an escape that would not fit whole
        // is dropped rather than split. With maxLength 3 and "ab\n", "ab" fits but the
        // two-character "\n" would make 4, giving "ab…". The ellipsis can make the result one
        // character longer than maxLength.
        if (length + piece.length() > maxLength)
            return result + juce::String::charToString (0x2026);

        result += piece;
        length += piece.length();
    }
    return result;
}
} // namespace zelvo

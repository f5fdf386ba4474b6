#pragma once

#include "core/Log.h"

namespace zelvo
{
/** The text of one log line, without its line break. */
class LogLine
{
public:
    static constexpr int maxAreaLength = 32;
    static constexpr int maxMessageLength = 2000;

    static juce::String format (juce::Time time, LogLevel level, const juce::String& area, const juce::String& message);

    /** "2025-03-01T14:02:07.123", in local time. */
    static juce::String timestamp (juce::Time time);

    static juce::String levelName (LogLevel level);

    /** The text with every control character (and every character that can
        break or reorder a line on a terminal) written as an escape such as
        \n or \x1b; longer than maxLength characters, it is cut there and
        an ellipsis follows. */
    static juce::String clean (const juce::String& text, int maxLength);
};
} // namespace zelvo

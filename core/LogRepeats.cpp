/*
 * Holds back repeats of the previous line and counts them. take() decides for each event, due()
 * and flush() turn the count into one summary line, and dueTime() tells the caller when due() will
 * next have something to give.
 */
#include "core/LogRepeats.h"

#include "core/LogLine.h"

namespace zelvo
{
std::vector<juce::String> LogRepeats::take (juce::Time now, LogLevel level, const juce::String& area,
                                            const juce::String& message)
{
    std::vector<juce::String> lines;

    if (previous.has_value() && previous->level == level && previous->area == area && previous->message == message)
    {
        // The interval starts at the first repeat held back, not at the original line, and it
        // restarts after each summary.
        if (held == 0)
            firstHeld = now;
        ++held;
        lastHeld = now;

        // A steady flood therefore still writes one summary per interval rather than waiting for a
        // different line.
        if (auto summary = due (now))
            lines.push_back (std::move (*summary));
        return lines;
    }

    if (auto summary = flush())
        lines.push_back (std::move (*summary));

    previous = Line { level, area, message };
    lines.push_back (LogLine::format (now, level, area, message));
    return lines;
}

std::optional<juce::String> LogRepeats::due (juce::Time now)
{
    if (held == 0 || now < firstHeld + juce::RelativeTime::milliseconds (summaryIntervalMs))
        return std::nullopt;
    return flush();
}

std::optional<juce::Time> LogRepeats::dueTime() const
{
    if (held == 0)
        return std::nullopt;
    return firstHeld + juce::RelativeTime::milliseconds (summaryIntervalMs);
}

std::optional<juce::String> LogRepeats::flush()
{
    if (held == 0 || ! previous.has_value())
        return std::nullopt;

    auto line = LogLine::format (lastHeld, previous->level, previous->area, previous->message);
    // A single held repeat is written as the plain line, stamped with the time of that repeat.
    if (held > 1)
        line << " " << juce::String::charToString (0x2026) << " repeated " << groupedCount (held) << " times";
    held = 0;
    return line;
}

void LogRepeats::forget()
{
    previous.reset();
    held = 0;
}

juce::String LogRepeats::groupedCount (juce::int64 count)
{
    auto digits = juce::String (count);
    // Inserts commas every three digits from the right; the bound keeps a comma from following a
    // minus sign. For example, 12172 gives "12,172", -1234 gives "-1,234" and -123 stays "-123".
    for (int at = digits.length() - 3; at > (count < 0 ? 1 : 0); at -= 3)
        digits = digits.substring (0, at) + "," + digits.substring (at);
    return digits;
}
} // namespace zelvo

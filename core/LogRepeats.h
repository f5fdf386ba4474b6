#pragma once

#include "core/Log.h"

#include <optional>
#include <vector>

namespace zelvo
{
/** Keeps a flood of one line from pushing the log's history out of its
    files. A line that is the same as the one before it (same level, area and
    message; the time aside) is held back and counted. What was counted is
    written as one line, "<line> … repeated 12,172 times", stamped with the
    time of the last repeat: before the next different line, once
    summaryIntervalMs have passed since the first repeat was held back, and
    when the log is flushed. A single repeat is written as the line itself.
    Not thread-safe; Log serialises the calls. */
class LogRepeats
{
public:
    static constexpr int summaryIntervalMs = 5000;

    /** The lines to write for this event, in order and without line breaks:
        none while it repeats the line before it, else the summary of what
        was held back (if anything was) and the line itself. */
    std::vector<juce::String> take (juce::Time now, LogLevel level, const juce::String& area, const juce::String& message);

    /** The summary of what is held back, if it has waited long enough by `now`. */
    std::optional<juce::String> due (juce::Time now);

    /** When what is held back falls due; nothing when nothing is held back. */
    std::optional<juce::Time> dueTime() const;

    /** The summary of what is held back, whatever the time. */
    std::optional<juce::String> flush();

    /** Forgets the line before, so that the next line is written whatever it
        is (a new file starts with a line of its own). Flush first. */
    void forget();

    /** "12,172". */
    static juce::String groupedCount (juce::int64 count);

private:
    struct Line
    {
        LogLevel level;
        juce::String area, message;
    };

    std::optional<Line> previous;
    juce::int64 held = 0;
    juce::Time firstHeld, lastHeld;
};
} // namespace zelvo

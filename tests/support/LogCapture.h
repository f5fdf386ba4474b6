#pragma once

#include "support/TempFolder.h"

#include "core/Log.h"

#include <string>

namespace zelvo::test
{
/** Points the process's log at a file of its own for one scope, at the given
    level, and catches what goes to stderr meanwhile. Afterwards the log is
    closed and back at the info level. */
class LogCapture
{
public:
    explicit LogCapture (LogLevel minimum = LogLevel::info);
    ~LogCapture();

    LogCapture (const LogCapture&) = delete;
    LogCapture& operator= (const LogCapture&) = delete;

    const juce::File& file() const noexcept { return logFile; }

    /** The non-empty lines of the log file, or of another file. */
    juce::StringArray lines() const { return linesOf (logFile); }
    static juce::StringArray linesOf (const juce::File& file);

    /** The lines whose level and area are these, e.g. ("warning", "database"). */
    juce::StringArray linesAt (const juce::String& level, const juce::String& area) const;

    /** What went to stderr so far; stops catching it. */
    std::string takeStderr();

private:
    TempFolder temp;
    const juce::File logFile = temp.file ("zelvo.log");
    bool catchingStderr = true;
};
} // namespace zelvo::test

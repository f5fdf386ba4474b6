#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
enum class LogLevel
{
    debug,
    info,
    warning,
    error
};

/** The program's log: one line per event, to stderr and, once openFile() was
    called, to a file in the data folder.

    A line reads "2025-03-01T14:02:07.123 warning [database] message": local
    time to the millisecond, the level, the area (a short fixed word naming the
    subsystem) and the message. Area and message are cut to a bounded length,
    and line breaks and other control characters in them are written as
    escapes, so that text taken from a file's tags can never start a line of
    its own.

    What may be written:
    - never a secret: no API key, shared secret, session key, password or token;
    - song and file paths, titles and anything else that tells what the user
      has or listens to only at debug level, which is off unless asked for;
      messages at info and above say what failed and why, not on which file.

    A line that is the same as the one before it (the time aside) is counted
    rather than written, and the count goes out as one line, "… repeated
    12,172 times", before the next different line, within a few seconds, and
    when the log is flushed or its file closed (see LogRepeats): a flood of
    one line costs a few lines, not the history before it.

    Any thread may write, except the audio callback (writing takes a lock and
    may wait for the disk). */
class Log
{
public:
    static void write (LogLevel level, const juce::String& area, const juce::String& message);
    static void debug (const juce::String& area, const juce::String& message);
    static void info (const juce::String& area, const juce::String& message);
    static void warning (const juce::String& area, const juce::String& message);
    static void error (const juce::String& area, const juce::String& message);

    /** Also writes to this file from now on, rotated at 1 MB with two old files kept (zelvo.log.1, zelvo.log.2). */
    static void openFile (const juce::File& file);
    /** Writes out the count of a repeating line first. */
    static void closeFile();

    /** Writes out the count of a repeating line now. */
    static void flush();

    /** Lines below this level are dropped (default: info; ZELVO_LOG_LEVEL=debug lowers it). */
    static void setMinimumLevel (LogLevel level);
};
} // namespace zelvo

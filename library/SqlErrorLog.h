#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** How a failed SQL statement shows in the log. Statements bind their values
    instead of spelling them out, so their text carries no user data and is
    safe to name. */
class SqlErrorLog
{
public:
    /** A warning with SQLite's message and the opening words of the
        statement. A broken constraint is how some writes find out that the
        row is there already, so that one is noted at debug level only. */
    static void statementFailed (int resultCode, const juce::String& message, const juce::String& sql);

    /** A statement that failed again for the reason changes are known not
        to reach the file (a full disk, say); that was logged when it began,
        so this is a debug line. */
    static void statementStillFailing (const juce::String& message, const juce::String& sql);

    /** A change that was not made because the database has a problem; the
        problem itself was logged when it came to light, so this is a debug line. */
    static void statementRefused (const juce::String& sql);

    /** The start of the statement on one line, enough to find it in the source. */
    static juce::String summary (const juce::String& sql);
};
} // namespace zelvo

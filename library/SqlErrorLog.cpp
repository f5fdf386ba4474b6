/*
 * Writes log lines for failed SQL statements under the database category, each naming only a
 * one-line summary of the statement's text. A failure gets a warning unless it is a broken
 * constraint; repeated failures and refused writes get debug lines.
 */
#include "library/SqlErrorLog.h"

#include "core/Log.h"

#include <sqlite3.h>

namespace zelvo
{
namespace
{
constexpr int summaryLength = 60;
} // namespace

void SqlErrorLog::statementFailed (int resultCode, const juce::String& message, const juce::String& sql)
{
    // Masking with 0xff keeps the primary result code, so an extended constraint code, such as a
    // failed unique constraint, still counts as a constraint and logs at debug level.
    const auto level = (resultCode & 0xff) == SQLITE_CONSTRAINT ? LogLevel::debug : LogLevel::warning;
    Log::write (level, "database", "Statement failed (" + message + "): " + summary (sql));
}

void SqlErrorLog::statementStillFailing (const juce::String& message, const juce::String& sql)
{
    Log::debug ("database", "Statement failed again (" + message + "): " + summary (sql));
}

void SqlErrorLog::statementRefused (const juce::String& sql)
{
    Log::debug ("database", "Not written, the library database has a problem: " + summary (sql));
}

// Splitting into words folds all whitespace into single spaces. Whole words are added while the
// line stays within 60 characters, then " ..." is appended; a first word that is already longer is
// cut at 60 characters.
juce::String SqlErrorLog::summary (const juce::String& sql)
{
    auto words = juce::StringArray::fromTokens (sql, " \t\r\n", "");
    words.removeEmptyStrings();

    juce::String result;
    for (const auto& word : words)
    {
        const auto longer = result.isEmpty() ? word : result + " " + word;
        if (longer.length() > summaryLength)
            return (result.isEmpty() ? word.substring (0, summaryLength) : result) + " ...";
        result = longer;
    }
    return result;
}
} // namespace zelvo

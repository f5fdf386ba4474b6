/*
 * Points the process's log at a file in a temporary folder for one scope. The constructor starts
 * catching stderr, sets the minimum level and opens the file, and the destructor closes it and
 * puts the level back at info. takeStderr hands over the caught text once and ends the catch, so
 * the destructor ends it only when it was never taken.
 */
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace zelvo::test
{
LogCapture::LogCapture (LogLevel minimum)
{
    testing::internal::CaptureStderr();
    Log::setMinimumLevel (minimum);
    Log::openFile (logFile);
}

LogCapture::~LogCapture()
{
    Log::closeFile();
    Log::setMinimumLevel (LogLevel::info);
    if (catchingStderr)
        testing::internal::GetCapturedStderr();
}

juce::StringArray LogCapture::linesOf (const juce::File& file)
{
    juce::StringArray result;
    result.addLines (file.loadFileAsString());
    result.removeEmptyStrings (false);
    return result;
}

juce::StringArray LogCapture::linesAt (const juce::String& level, const juce::String& area) const
{
    juce::StringArray matching;
    // A line matches when it holds " warning [database] " for level "warning" and area "database".
    for (const auto& line : lines())
        if (line.contains (" " + level + " [" + area + "] "))
            matching.add (line);
    return matching;
}

std::string LogCapture::takeStderr()
{
    if (! catchingStderr)
        return {};
    catchingStderr = false;
    return testing::internal::GetCapturedStderr();
}
} // namespace zelvo::test

#include "core/Log.h"

#include "core/LogFile.h"
#include "core/LogLine.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace zelvo
{
namespace
{
LogLevel levelFromEnvironment()
{
    const char* value = std::getenv ("ZELVO_LOG_LEVEL");
    const auto name = juce::String::fromUTF8 (value != nullptr ? value : "").trim().toLowerCase();

    for (const auto level : { LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error })
        if (name == LogLine::levelName (level))
            return level;
    return LogLevel::info;
}

struct LogState
{
    std::mutex mutex;
    std::unique_ptr<LogFile> file;
    std::atomic<int> minimum { (int) levelFromEnvironment() };
};

LogState& state()
{
    // Never destroyed: threads that outlive main() may still write a line.
    static auto* const shared = new LogState();
    return *shared;
}
} // namespace

void Log::write (LogLevel level, const juce::String& area, const juce::String& message)
{
    auto& s = state();
    if ((int) level < s.minimum.load (std::memory_order_relaxed))
        return;

    // Stamped under the lock, so that the times in the file only go forward.
    const std::lock_guard<std::mutex> guard (s.mutex);
    const auto line = LogLine::format (juce::Time::getCurrentTime(), level, area, message).toStdString() + "\n";

    std::fwrite (line.data(), 1, line.size(), stderr);
    if (s.file != nullptr)
        s.file->append (line);
}

void Log::debug (const juce::String& area, const juce::String& message)
{
    write (LogLevel::debug, area, message);
}

void Log::info (const juce::String& area, const juce::String& message)
{
    write (LogLevel::info, area, message);
}

void Log::warning (const juce::String& area, const juce::String& message)
{
    write (LogLevel::warning, area, message);
}

void Log::error (const juce::String& area, const juce::String& message)
{
    write (LogLevel::error, area, message);
}

void Log::openFile (const juce::File& file)
{
    auto opened = std::make_unique<LogFile> (file);
    const auto problem = opened->openError();
    {
        const std::lock_guard<std::mutex> guard (state().mutex);
        if (opened->isOpen())
            state().file = std::move (opened);
        else
            state().file.reset();
    }

    if (problem.isNotEmpty())
        warning ("log", "Couldn't open the log file, logging to stderr only: " + problem);
}

void Log::closeFile()
{
    std::unique_ptr<LogFile> closing;
    {
        const std::lock_guard<std::mutex> guard (state().mutex);
        closing = std::move (state().file);
    }
}

void Log::setMinimumLevel (LogLevel level)
{
    state().minimum.store ((int) level, std::memory_order_relaxed);
}
} // namespace zelvo

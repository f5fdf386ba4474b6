#include "core/Log.h"

#include "core/LogFile.h"
#include "core/LogLine.h"
#include "core/LogRepeats.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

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
    std::unique_ptr<LogFile> file;   // guarded by mutex
    LogRepeats repeats;              // guarded by mutex
    bool summariserStarted = false;  // guarded by mutex
    std::condition_variable repeatsHeld;
    std::atomic<int> minimum { (int) levelFromEnvironment() };
};

LogState& state()
{
    // Never destroyed: threads that outlive main() may still write a line.
    static auto* const shared = new LogState();
    return *shared;
}

// Called with the lock held.
void emit (LogState& s, const juce::String& text)
{
    const auto line = text.toStdString() + "\n";
    std::fwrite (line.data(), 1, line.size(), stderr);
    if (s.file != nullptr)
        s.file->append (line);
}

void emitHeldRepeats (LogState& s)
{
    if (const auto summary = s.repeats.flush())
        emit (s, *summary);
}

// Writes the count of a line that stopped repeating once it falls due, even
// when no other line comes to push it out. Runs for the rest of the process.
void summariseWhenDue (LogState& s)
{
    std::unique_lock<std::mutex> lock (s.mutex);
    for (;;)
    {
        const auto due = s.repeats.dueTime();
        if (! due.has_value())
        {
            s.repeatsHeld.wait (lock);
            continue;
        }

        // Bounded, should the clock be set back meanwhile.
        const auto left = (juce::int64) (*due - juce::Time::getCurrentTime()).inMilliseconds();
        const auto waitMs = juce::jlimit<juce::int64> (1, LogRepeats::summaryIntervalMs, left + 1);
        s.repeatsHeld.wait_for (lock, std::chrono::milliseconds (waitMs));

        if (const auto summary = s.repeats.due (juce::Time::getCurrentTime()))
            emit (s, *summary);
    }
}

// Called with the lock held, as soon as a repeat is held back.
void startSummariser (LogState& s)
{
    if (s.summariserStarted)
    {
        s.repeatsHeld.notify_one();
        return;
    }

    try
    {
        std::thread (summariseWhenDue, std::ref (s)).detach();
        s.summariserStarted = true;
    }
    catch (const std::system_error&)
    {
        // Without the thread, held repeats still go out with the next line,
        // the next repeat after their time, or the closing of the file.
    }
}
} // namespace

void Log::write (LogLevel level, const juce::String& area, const juce::String& message)
{
    auto& s = state();
    if ((int) level < s.minimum.load (std::memory_order_relaxed))
        return;

    // Stamped under the lock, so that the times in the file only go forward.
    const std::lock_guard<std::mutex> guard (s.mutex);
    const bool wasHolding = s.repeats.dueTime().has_value();

    for (const auto& line : s.repeats.take (juce::Time::getCurrentTime(), level, area, message))
        emit (s, line);

    if (! wasHolding && s.repeats.dueTime().has_value())
        startSummariser (s);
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
        auto& s = state();
        const std::lock_guard<std::mutex> guard (s.mutex);
        emitHeldRepeats (s);
        s.repeats.forget();
        if (opened->isOpen())
            s.file = std::move (opened);
        else
            s.file.reset();
    }

    if (problem.isNotEmpty())
        warning ("log", "Couldn't open the log file, logging to stderr only: " + problem);
}

void Log::closeFile()
{
    std::unique_ptr<LogFile> closing;
    {
        auto& s = state();
        const std::lock_guard<std::mutex> guard (s.mutex);
        emitHeldRepeats (s);
        s.repeats.forget();
        closing = std::move (s.file);
    }
}

void Log::flush()
{
    auto& s = state();
    const std::lock_guard<std::mutex> guard (s.mutex);
    emitHeldRepeats (s);
}

void Log::setMinimumLevel (LogLevel level)
{
    state().minimum.store ((int) level, std::memory_order_relaxed);
}
} // namespace zelvo

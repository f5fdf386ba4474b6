/*
 * Runs one background thread that checks the registered web streams every 50 ms and cancels any
 * whose deadline has passed or whose shouldStop returns true. A Watch adds its stream to the list
 * in its constructor and removes it in its destructor. All access to the entry list goes through
 * one mutex, and that is what keeps a stream pointer valid while checkAll cancels it. Deadlines
 * start at the largest double, so a stream is cut for time only after setDeadline has been called.
 */
#include "online/RequestWatchdog.h"

#include "core/ThreadStop.h"

#include <algorithm>
#include <limits>

namespace zelvo
{
namespace
{
constexpr int checkIntervalMs = 50;
}

RequestWatchdog::RequestWatchdog() : juce::Thread ("Web requests")
{
    // Started in the constructor, so a Watch can be used as soon as the object exists.
    startThread();
}

RequestWatchdog::~RequestWatchdog()
{
    signalThreadShouldExit();
    // notify wakes the wait at once, so shutdown does not sit out the rest of the 50 ms interval.
    notify();
    ThreadStop::stopAndWait (*this, 5000);
}

void RequestWatchdog::run()
{
    while (! threadShouldExit())
    {
        checkAll();
        wait (checkIntervalMs);
    }
}

void RequestWatchdog::checkAll()
{
    // The time is read once before locking, so every entry is judged against the same instant.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const std::lock_guard<std::mutex> guard (lock);
    for (auto& entry : entries)
    {
        // An entry that was already cancelled is not cancelled again.
        if (entry.cancelled)
            continue;

        // shouldStop runs with the lock held, so it must not create or destroy a Watch on this
        // watchdog: the std::mutex is not recursive and that would deadlock.
        const bool stop = now >= entry.deadline || (entry.shouldStop != nullptr && entry.shouldStop());
        if (stop)
        {
            entry.cancelled = true;
            // Held under the lock, so the stream cannot be destroyed meanwhile:
            // a Watch leaves the list before its stream goes.
            entry.stream->cancel();
        }
    }
}

RequestWatchdog::Watch::Watch (RequestWatchdog& dog, juce::WebInputStream& stream, std::function<bool()> shouldStop)
    : owner (dog)
{
    const std::lock_guard<std::mutex> guard (owner.lock);
    // The id lets the destructor and the setters find this entry after other entries have been
    // removed.
    id = owner.nextId++;
    owner.entries.push_back ({ id, &stream, std::move (shouldStop), std::numeric_limits<double>::max(), false });
}

RequestWatchdog::Watch::~Watch()
{
    const std::lock_guard<std::mutex> guard (owner.lock);
    owner.entries.erase (std::remove_if (owner.entries.begin(), owner.entries.end(),
                                         [this] (const Entry& e) { return e.id == id; }),
                         owner.entries.end());
}

void RequestWatchdog::Watch::setDeadline (double millisecondCounter)
{
    const std::lock_guard<std::mutex> guard (owner.lock);
    for (auto& entry : owner.entries)
        if (entry.id == id)
            entry.deadline = millisecondCounter;
}

bool RequestWatchdog::Watch::wasCancelled() const
{
    const std::lock_guard<std::mutex> guard (owner.lock);
    for (const auto& entry : owner.entries)
        if (entry.id == id)
            return entry.cancelled;
    // An entry that is no longer in the list reports false.
    return false;
}
} // namespace zelvo

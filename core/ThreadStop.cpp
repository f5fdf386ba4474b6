/*
 * Every stop asks first and waits up to patienceMs; past that it logs a warning, then waits
 * without limit and logs again once the thread or the jobs have ended.
 */
#include "core/ThreadStop.h"

#include "core/Log.h"

namespace zelvo
{
void ThreadStop::request (juce::Thread& thread)
{
    thread.signalThreadShouldExit();
    // Without this wake-up, a thread blocked in wait() would only see the request when its wait
    // ran out.
    thread.notify();
}

void ThreadStop::stopAndWait (juce::Thread& thread, int patienceMs)
{
    request (thread);
    if (thread.waitForThreadToExit (patienceMs))
        return;

    Log::warning ("app", "The " + thread.getThreadName().toLowerCase() + " thread is taking long to stop; waiting for it");
    thread.waitForThreadToExit (-1);
    Log::info ("app", "The " + thread.getThreadName().toLowerCase() + " thread has stopped");
}

void ThreadStop::stopAndWait (juce::ThreadPool& pool, int patienceMs, const juce::String& name)
{
    if (pool.removeAllJobs (true, patienceMs))
        return;

    Log::warning ("app", "The " + name + " jobs are taking long to stop; waiting for them");
    pool.removeAllJobs (true, -1);
    Log::info ("app", "The " + name + " jobs have stopped");
}
} // namespace zelvo

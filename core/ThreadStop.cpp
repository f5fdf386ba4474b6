#include "core/ThreadStop.h"

#include "core/Log.h"

namespace zelvo
{
void ThreadStop::request (juce::Thread& thread)
{
    thread.signalThreadShouldExit();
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
} // namespace zelvo

#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Stops a worker thread without ever killing it. A thread killed while it
    runs leaves its locks held and its objects half-made, and unwinding it
    aborts the whole process; every loop of a worker checks its stop request,
    so waiting for it is always the sound choice. A worker that takes longer
    than `patienceMs` is named in the log and then waited for. */
class ThreadStop
{
public:
    /** Asks the thread to stop and wakes it from wait(), without waiting. */
    static void request (juce::Thread& thread);

    /** Asks, then waits until the thread has ended. */
    static void stopAndWait (juce::Thread& thread, int patienceMs);

    /** The same for a pool: its waiting jobs are dropped, its running ones
        asked to stop and waited for, so that the pool's own destructor
        finds nothing left to kill. `name` names the pool in the log. */
    static void stopAndWait (juce::ThreadPool& pool, int patienceMs, const juce::String& name);
};
} // namespace zelvo

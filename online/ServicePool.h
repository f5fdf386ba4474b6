#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zelvo
{
/** A pool of one named thread on which a service runs its requests one at a
    time, in the order they were queued. */
class ServicePool
{
public:
    /** Jobs get a thread-safe check that says when to give up early. */
    using Job = std::function<void (const std::function<bool()>& shouldStop)>;

    explicit ServicePool (const juce::String& threadName);
    /** Stops: see stop(). */
    ~ServicePool();

    void add (Job job);

    /** Removes queued jobs and asks the running one to stop, waiting up to
        `timeoutMs` for it. No job is taken after this. */
    void stop (int timeoutMs = 3000);

    /** Jobs queued or running. */
    int jobCount() const { return pool.getNumJobs(); }

private:
    class PoolJob;

    const juce::String name;
    juce::ThreadPool pool { 1 };
    std::atomic<bool> stopped { false };

    JUCE_DECLARE_NON_COPYABLE (ServicePool)
};
} // namespace zelvo

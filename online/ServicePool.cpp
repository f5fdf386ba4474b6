/*
 * Runs queued jobs one at a time on a single named pool thread. Each job is wrapped in a PoolJob
 * that renames the thread, hands the job the pool's exit flag as its stop check, and logs any
 * exception, so one failing job does not end the worker. Once stop() sets the flag, add() drops
 * new jobs, and the destructor calls stop() before the pool is destroyed.
 */
#include "online/ServicePool.h"

#include "core/Log.h"
#include "core/ThreadStop.h"

namespace zelvo
{
class ServicePool::PoolJob : public juce::ThreadPoolJob
{
public:
    PoolJob (const juce::String& threadName, Job work) : juce::ThreadPoolJob (threadName), job (std::move (work)) {}

    JobStatus runJob() override
    {
        // The framework's pool names its threads "Pool"; name it for what it does.
        juce::Thread::setCurrentThreadName (getJobName());
        try
        {
            // shouldExit() turns true when the pool removes or stops this job, so a job that polls
            // the check ends early.
            job ([this] { return shouldExit(); });
        }
        catch (const std::exception& e)
        {
            Log::error ("online", getJobName() + " job failed: " + juce::String (e.what()));
        }
        // Returned even after an exception, so the pool deletes the job (added with deletion on
        // finish).
        return jobHasFinished;
    }

private:
    Job job;
};

ServicePool::ServicePool (const juce::String& threadName) : name (threadName) {}

ServicePool::~ServicePool()
{
    stop();
}

void ServicePool::add (Job job)
{
    if (stopped.load())
        return;
    pool.addJob (new PoolJob (name, std::move (job)), true);
}

void ServicePool::stop (int timeoutMs)
{
    // Set before waiting, so jobs added during the wait are refused.
    stopped.store (true);
    ThreadStop::stopAndWait (pool, timeoutMs, name);
}
} // namespace zelvo

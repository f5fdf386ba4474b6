/*
 * Wraps the caller's work in a pool job whose stop check combines the pool's own exit request with
 * the owner's liveness flag. start() hands the job to the pool, which deletes it once it has run.
 */
#include "core/BackgroundJob.h"

namespace zelvo
{
namespace
{
class PoolWork : public juce::ThreadPoolJob
{
public:
    PoolWork (const juce::String& name, LivenessFlag::Shared ownerFlag,
              std::function<void (const BackgroundJob::ShouldStop&)> workToRun)
        : juce::ThreadPoolJob (name), owner (std::move (ownerFlag)), work (std::move (workToRun))
    {
    }

    JobStatus runJob() override
    {
        // The work must poll this check itself. The job always reports finished, so it runs once
        // and is never queued again.
        work ([this] { return shouldExit() || ! owner->load(); });
        return jobHasFinished;
    }

private:
    LivenessFlag::Shared owner;
    std::function<void (const BackgroundJob::ShouldStop&)> work;
};
} // namespace

void BackgroundJob::start (juce::ThreadPool& pool, const juce::String& name, LivenessFlag::Shared owner,
                           std::function<void (const ShouldStop&)> work)
{
    jassert (owner != nullptr);
    pool.addJob (new PoolWork (name, std::move (owner), std::move (work)), true);
}

LivenessFlag::Shared BackgroundJob::unowned()
{
    return std::make_shared<std::atomic<bool>> (true);
}
} // namespace zelvo

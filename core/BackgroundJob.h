#pragma once

#include "core/LivenessFlag.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>

namespace zelvo
{
/** The one way a page or service runs work on a pool and comes back to the
    message thread: the work is told to stop once its owner is gone or the
    pool is stopping, and what it hands back reaches the owner only while the
    owner lives. */
class BackgroundJob
{
public:
    using ShouldStop = std::function<bool()>;

    /** Runs `work` on `pool` under `name`; `work` polls the ShouldStop it is given. */
    static void start (juce::ThreadPool& pool, const juce::String& name, LivenessFlag::Shared owner,
                       std::function<void (const ShouldStop&)> work);

    /** The same, and `work`'s result is handed to `then` on the message
        thread, unless the work was told to stop or the owner is gone by then. */
    template <typename Result>
    static void start (juce::ThreadPool& pool, const juce::String& name, LivenessFlag::Shared owner,
                       std::function<Result (const ShouldStop&)> work, std::function<void (Result)> then)
    {
        auto run = [owner, work = std::move (work), then = std::move (then)] (const ShouldStop& shouldStop)
        {
            auto result = work (shouldStop);
            if (shouldStop())
                return;
            LivenessFlag::post (owner, [then, result = std::move (result)]() mutable { then (std::move (result)); });
        };
        start (pool, name, std::move (owner), std::move (run));
    }

    /** A flag for work whose answer guards its own captures: never cleared. */
    static LivenessFlag::Shared unowned();
};
} // namespace zelvo

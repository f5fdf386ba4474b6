#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace zelvo
{
/** True while its owner lives. Background jobs and the calls they post to
    the message thread hold a share of it, so nothing reaches an owner that
    is gone: the owner clears it first thing in its destructor. */
class LivenessFlag
{
public:
    using Shared = std::shared_ptr<std::atomic<bool>>;

    LivenessFlag() = default;
    ~LivenessFlag() { clear(); }
    LivenessFlag (const LivenessFlag&) = delete;
    LivenessFlag& operator= (const LivenessFlag&) = delete;

    const Shared& share() const noexcept { return flag; }
    void clear() noexcept { flag->store (false); }
    bool isAlive() const noexcept { return flag->load(); }

    /** Runs `call` on the message thread later, only if the flag is still true then. */
    static void post (const Shared& flag, std::function<void()> call);

private:
    Shared flag = std::make_shared<std::atomic<bool>> (true);
};
} // namespace zelvo

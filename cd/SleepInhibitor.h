#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace zelvo
{
/** Keeps the machine from sleeping or idling while it lives, through a
    logind inhibitor lock ("sleep:idle", mode "block"). Without a system bus
    or logind it does nothing. */
class SleepInhibitor
{
public:
    explicit SleepInhibitor (const juce::String& why);
    ~SleepInhibitor();
    SleepInhibitor (const SleepInhibitor&) = delete;
    SleepInhibitor& operator= (const SleepInhibitor&) = delete;

    /** Whether logind granted the lock. */
    bool isHeld() const noexcept { return lockFd >= 0; }

private:
    int lockFd = -1; // logind holds the lock while this stays open
};
} // namespace zelvo

#pragma once

#include "core/LivenessFlag.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>

namespace zelvo
{
class Database;

/** The interface's small writes (a favourite, a play, a playlist edit) must
    not be lost because they could not be stored at the moment: another
    connection held the database for longer than the busy time-out, the disk
    is full, the file cannot be written for now or the disk reports errors.
    A write that fails that way is kept and tried again, in order, until it
    succeeds; writes that come after it wait behind it so that their order
    holds. While changes do not reach the file, it also keeps looking for
    the moment they do again, so that the trouble is seen to be over even
    when nothing of its own waits. Message thread only. */
class RetryingWrites : private juce::Timer
{
public:
    using Write = std::function<bool()>;

    explicit RetryingWrites (Database& database);
    /** Gives the waiting writes a last chance. */
    ~RetryingWrites() override;

    /** Runs the write now, or keeps it for later when it could not be stored
        for a reason that passes (or earlier writes are waiting). `what`
        names it in the log. */
    void run (const juce::String& what, Write write);

    int waiting() const noexcept { return (int) queue.size(); }

    /** Called after waiting writes were stored. */
    std::function<void()> onStored;

    /** Called after each write that was stored, at once or later. */
    std::function<void()> onWritten;

    static constexpr int retryIntervalMs = 500;
    static constexpr int retryWaitMs = 50;

private:
    struct Entry
    {
        juce::String what;
        Write write;
    };

    void timerCallback() override;
    /** Runs waiting writes from the front, each waiting up to waitMs for the
        database; false when one is still blocked. */
    bool drain (int waitMs);
    /** Runs the write; false when it failed for a reason that passes. */
    bool attempt (const Write& write);
    void writesChanged();

    Database& db;
    std::deque<Entry> queue;
    LivenessFlag alive;
};
} // namespace zelvo

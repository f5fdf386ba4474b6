#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>

namespace zelvo
{
class Database;

/** The interface's small writes (a favourite, a play, a playlist edit) must
    not be lost because another connection held the database for longer than
    the busy time-out. A write that fails that way is kept and tried again,
    in order, until it succeeds; writes that come after it wait behind it so
    that their order holds. Message thread only. */
class RetryingWrites : private juce::Timer
{
public:
    using Write = std::function<bool()>;

    explicit RetryingWrites (Database& database);
    /** Gives the waiting writes a last chance. */
    ~RetryingWrites() override;

    /** Runs the write now, or keeps it for later when the database is busy
        (or earlier writes are waiting). `what` names it in the log. */
    void run (const juce::String& what, Write write);

    int waiting() const noexcept { return (int) queue.size(); }

    /** Called after waiting writes were stored. */
    std::function<void()> onStored;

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

    Database& db;
    std::deque<Entry> queue;
};
} // namespace zelvo

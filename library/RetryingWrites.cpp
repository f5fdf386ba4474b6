#include "library/RetryingWrites.h"

#include "core/Log.h"
#include "library/Database.h"

namespace zelvo
{
RetryingWrites::RetryingWrites (Database& database) : db (database)
{
    // Heard on whatever thread found out, from inside a statement: it only posts.
    db.whenWritesChange ([this, flag = alive.share()] { LivenessFlag::post (flag, [this] { writesChanged(); }); });
}

RetryingWrites::~RetryingWrites()
{
    alive.clear();
    stopTimer();
    if (queue.empty())
        return;

    db.regainWriting();
    if (! drain (Database::busyTimeoutMs))
    {
        const auto trouble = db.writeTrouble();
        Log::error ("library", juce::String ((int) queue.size()) + " changes could not be stored before quitting: "
                                   + (trouble ? trouble->statusLine() : juce::String ("the database stayed busy")));
    }
}

void RetryingWrites::run (const juce::String& what, Write write)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (queue.empty())
    {
        if (attempt (write))
            return; // done, or failed for a reason that waiting does not mend (already logged)

        if (db.lastFailureWasBusy())
            Log::warning ("library", "The database is busy; " + what + " is kept and stored as soon as it is free");
        else
            Log::warning ("library", "Changes can't be stored now; " + what + " is kept and stored as soon as they can");
    }

    queue.push_back ({ what, std::move (write) });
    if (! isTimerRunning())
        startTimer (retryIntervalMs);
}

bool RetryingWrites::attempt (const Write& write)
{
    db.forgetLastFailure();
    if (write())
    {
        if (onWritten != nullptr)
            onWritten();
        return true;
    }
    return ! db.lastFailureMayPass();
}

bool RetryingWrites::drain (int waitMs)
{
    db.setBusyTimeout (waitMs);
    bool drained = true;
    while (! queue.empty())
    {
        if (! attempt (queue.front().write))
        {
            drained = false;
            break;
        }
        queue.pop_front();
    }
    db.setBusyTimeout (Database::busyTimeoutMs);
    return drained;
}

void RetryingWrites::writesChanged()
{
    if (db.writeTrouble().has_value() && ! isTimerRunning())
        startTimer (retryIntervalMs);
}

void RetryingWrites::timerCallback()
{
    // A connection that could only open the file for reading stays that way
    // until the file is opened afresh.
    if (db.writeTrouble().has_value())
        db.regainWriting();

    // A retry that finds the database still busy must not hold up the
    // interface for the whole busy time-out; the next tick tries again.
    const bool keptAny = ! queue.empty();
    if (! drain (retryWaitMs))
        return;

    // Nothing of ours waits, but writes elsewhere still fail: only a change
    // that reaches the file shows that they can again.
    if (db.writeTrouble().has_value() && db.allowsWrites() && ! db.tryWriting())
        return;

    stopTimer();
    if (! keptAny)
        return;

    Log::info ("library", "The changes kept meanwhile are stored");
    if (onStored != nullptr)
        onStored();
}
} // namespace zelvo

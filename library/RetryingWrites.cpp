#include "library/RetryingWrites.h"

#include "core/Log.h"
#include "library/Database.h"

namespace zelvo
{
RetryingWrites::RetryingWrites (Database& database) : db (database)
{
}

RetryingWrites::~RetryingWrites()
{
    stopTimer();
    if (! drain (Database::busyTimeoutMs))
        Log::error ("library", juce::String ((int) queue.size()) + " changes could not be stored before quitting: "
                                   "the database stayed busy");
}

void RetryingWrites::run (const juce::String& what, Write write)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (queue.empty())
    {
        if (write() || ! db.lastFailureWasBusy())
            return; // done, or failed for a reason that waiting does not mend (already logged)
        Log::warning ("library", "The database is busy; " + what + " is kept and stored as soon as it is free");
    }

    queue.push_back ({ what, std::move (write) });
    if (! isTimerRunning())
        startTimer (retryIntervalMs);
}

bool RetryingWrites::drain (int waitMs)
{
    db.setBusyTimeout (waitMs);
    bool drained = true;
    while (! queue.empty())
    {
        auto& next = queue.front();
        if (! next.write() && db.lastFailureWasBusy())
        {
            drained = false;
            break;
        }
        queue.pop_front();
    }
    db.setBusyTimeout (Database::busyTimeoutMs);
    return drained;
}

void RetryingWrites::timerCallback()
{
    // A retry that finds the database still busy must not hold up the
    // interface for the whole busy time-out; the next tick tries again.
    if (drain (retryWaitMs))
    {
        stopTimer();
        Log::info ("library", "The changes kept while the database was busy are stored");
        if (onStored != nullptr)
            onStored();
    }
}
} // namespace zelvo

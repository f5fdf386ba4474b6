#include "library/LibraryUpkeep.h"

#include "core/ThreadStop.h"
#include "library/Database.h"
#include "library/LibraryBackups.h"
#include "library/Statement.h"

#include <sqlite3.h>

namespace zelvo
{
namespace
{
// A backup of a large library takes a few seconds on a slow disk.
constexpr int stopTimeoutMs = 30000;

// How many of the quick check's findings go into the log line.
constexpr int findingsReported = 3;

int stopRequested (void* thread)
{
    return static_cast<juce::Thread*> (thread)->threadShouldExit() ? 1 : 0;
}

juce::int64 nowMs()
{
    return juce::Time::currentTimeMillis();
}
} // namespace

LibraryUpkeep::LibraryUpkeep (const juce::File& database, const juce::File& backups, Timing t)
    : juce::Thread ("Library upkeep"), databaseFile (database), backupsFolder (backups), timing (t)
{
}

LibraryUpkeep::~LibraryUpkeep()
{
    ThreadStop::stopAndWait (*this, stopTimeoutMs);
}

void LibraryUpkeep::start()
{
    startThread (juce::Thread::Priority::low);
}

void LibraryUpkeep::libraryChanged()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! changed)
            firstChangeMs = nowMs();
        changed = true;
    }
    notify();
}

void LibraryUpkeep::backUpBeforeQuitting()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        quitting = true;
    }
    notify();
    waitForThreadToExit (stopTimeoutMs);
}

void LibraryUpkeep::run()
{
    Database db (databaseFile);
    const bool sound = db.allowsWrites() && isSound (db);
    finished.store (true);
    if (! sound || backupsFolder == juce::File())
        return;

    while (! threadShouldExit())
    {
        bool quit = false, due = false;
        int wait = -1;
        {
            const std::lock_guard<std::mutex> guard (lock);
            quit = quitting;
            wait = waitBeforeNext (nowMs());
            due = wait == 0;
        }

        if (quit)
        {
            bool wanted = false;
            {
                const std::lock_guard<std::mutex> guard (lock);
                wanted = changed;
            }
            if (wanted || LibraryBackups (backupsFolder).isDue (juce::Time::getCurrentTime()))
                backUp (db);
            return;
        }

        if (due)
            backUp (db);
        else
            juce::Thread::wait (wait);
    }
}

int LibraryUpkeep::waitBeforeNext (juce::int64 now) const
{
    if (! changed)
        return -1;

    auto dueAt = firstChangeMs + timing.settleMs;
    if (lastAttemptMs != 0)
        dueAt = std::max (dueAt, lastAttemptMs + timing.refreshMs);
    return (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), dueAt - now);
}

void LibraryUpkeep::backUp (Database& db)
{
    {
        // What changes from here on goes into the next backup.
        const std::lock_guard<std::mutex> guard (lock);
        changed = false;
        lastAttemptMs = nowMs();
    }

    if (db.allowsWrites() && isSound (db))
        LibraryBackups (backupsFolder).make (db, juce::Time::getCurrentTime());
}

bool LibraryUpkeep::isSound (Database& db)
{
    // The check reads every page; on a large library that takes a while, and
    // the program may want to close meanwhile.
    sqlite3_progress_handler (db.handle(), 1000, stopRequested, static_cast<juce::Thread*> (this));

    Statement check (db, "PRAGMA quick_check(" + juce::String (findingsReported) + ")");
    juce::StringArray findings;
    while (check.step())
        findings.add (check.columnText (0));
    const bool ran = check.lastResult() == SQLITE_DONE;

    sqlite3_progress_handler (db.handle(), 0, nullptr, nullptr);

    // Damage that stopped the check itself has been reported by the statement.
    if (! ran)
        return false;

    if (findings == juce::StringArray ("ok"))
        return true;

    db.reportDamage (findings.joinIntoString ("; "));
    return false;
}
} // namespace zelvo

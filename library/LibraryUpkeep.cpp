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
} // namespace

LibraryUpkeep::LibraryUpkeep (const juce::File& database, const juce::File& backups)
    : juce::Thread ("Library upkeep"), databaseFile (database), backupsFolder (backups)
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

void LibraryUpkeep::run()
{
    {
        Database db (databaseFile);
        if (db.allowsWrites() && isSound (db) && backupsFolder != juce::File() && ! threadShouldExit())
        {
            LibraryBackups backups (backupsFolder);
            const auto now = juce::Time::getCurrentTime();
            if (backups.isDue (now))
                backups.make (db, now);
        }
    }
    finished.store (true);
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

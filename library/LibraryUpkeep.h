#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace zelvo
{
class Database;

/** Looks after the library database while the program runs, on a thread of
    its own ("Library upkeep") with its own connection, so that nothing the
    user does waits for it.

    First SQLite's quick check looks the whole file over for damage (what it
    finds is reported to every connection through the file's
    DatabaseHealth). Then it keeps the day's backup: a backup made at start
    would hold nothing of what the user does that day, so the day's backup
    is taken once the user has changed the library (a favourite, a play, a
    playlist), brought up to date at most once an hour while changes go on,
    and brought up to date once more at quit. There is one backup a day (the
    newer replaces the older), and none is ever made of a file that does not
    pass the quick check just before. */
class LibraryUpkeep : private juce::Thread
{
public:
    struct Timing
    {
        /** From the first change not yet backed up to the backup, so that a
            burst of changes goes into one. */
        int settleMs = 15 * 1000;
        /** The least time between two backups of a run, quitting aside. */
        int refreshMs = 60 * 60 * 1000;
    };

    /** Without a backups folder nothing is backed up. */
    LibraryUpkeep (const juce::File& databaseFile, const juce::File& backupsFolder, Timing timing);
    LibraryUpkeep (const juce::File& database, const juce::File& backups)
        : LibraryUpkeep (database, backups, Timing {})
    {
    }

    /** Cuts a check short and waits for a backup being made. */
    ~LibraryUpkeep() override;

    void start();

    /** True once the check at start is through. */
    bool isFinished() const noexcept { return finished.load(); }

    /** The user changed the library: the day's backup is taken (or brought
        up to date) when the timing allows. Any thread. */
    void libraryChanged();

    /** At quit: brings the day's backup up to date when the library changed
        since the last one or there is none of today yet, and waits for that
        (and for the check at start, when it is still running). */
    void backUpBeforeQuitting();

private:
    void run() override;

    /** True when the quick check went through and found nothing wrong. */
    bool isSound (Database& db);
    /** Checks the file, then copies it into the day's backup. */
    void backUp (Database& db);
    /** How long to wait for the next thing to do; -1 for no time limit. */
    int waitBeforeNext (juce::int64 now) const;

    const juce::File databaseFile;
    const juce::File backupsFolder;
    const Timing timing;
    std::atomic<bool> finished { false };

    mutable std::mutex lock;
    bool changed = false;             // since the last backup of this run
    juce::int64 firstChangeMs = 0;    // the first change not backed up yet
    juce::int64 lastAttemptMs = 0;    // the last backup made or tried in this run; 0 for none
    bool quitting = false;

    JUCE_DECLARE_NON_COPYABLE (LibraryUpkeep)
};
} // namespace zelvo

/*
 * Keeps one shared record per database file, so every connection to it sees the same first problem
 * and the same write trouble. forFile hands out records from a process-wide map of weak pointers.
 * report and reportWriteTrouble keep only the first report, and writeStored clears the write
 * trouble. Watchers run outside the mutex, on the reporting thread. The atomics mirror the
 * optionals, so hasProblem and the early exit in writeStored need no lock.
 */
#include "library/DatabaseHealth.h"

#include <map>

namespace zelvo
{
std::shared_ptr<DatabaseHealth> DatabaseHealth::forFile (const juce::File& file)
{
    static std::mutex registryLock;
    static std::map<juce::String, std::weak_ptr<DatabaseHealth>> records;

    const std::lock_guard<std::mutex> guard (registryLock);

    // Expired entries are swept on each call, so a file reopened after every holder let go gets a
    // fresh record with no problem.
    for (auto it = records.begin(); it != records.end();)
        it = it->second.expired() ? records.erase (it) : std::next (it);

    // operator[] makes an empty weak_ptr for a new path, which lock() turns into null.
    auto& slot = records[file.getFullPathName()];
    auto record = slot.lock();
    if (record == nullptr)
    {
        record = std::make_shared<DatabaseHealth>();
        slot = record;
    }
    return record;
}

std::optional<DatabaseProblem> DatabaseHealth::problem() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return first;
}

bool DatabaseHealth::report (const DatabaseProblem& problem)
{
    std::vector<std::function<void()>> toCall;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (first.has_value())
            return false;

        first = problem;
        troubled.store (true);
        // Swapping empties the list, so each troubled watcher runs once; watchers added later run
        // at once in whenTroubled.
        toCall.swap (watchers);
    }

    // Outside the lock: a watcher may well ask what the problem is.
    for (auto& watcher : toCall)
        watcher();
    return true;
}

void DatabaseHealth::whenTroubled (std::function<void()> watcher)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! first.has_value())
        {
            watchers.push_back (std::move (watcher));
            return;
        }
    }
    // Called outside the lock, as in report, since a watcher may ask for the problem.
    watcher();
}
std::optional<WriteTrouble> DatabaseHealth::writeTrouble() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return failingWrites;
}

bool DatabaseHealth::reportWriteTrouble (const WriteTrouble& trouble)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (failingWrites.has_value())
            return false;

        failingWrites = trouble;
        writesFailing.store (true);
    }
    callWriteWatchers();
    return true;
}

void DatabaseHealth::writeStored()
{
    // Called after every stored change: nothing to do while all is well.
    if (! writesFailing.load())
        return;

    {
        const std::lock_guard<std::mutex> guard (lock);
        // Checked again under the lock: another thread may have cleared the trouble after the
        // atomic was read.
        if (! failingWrites.has_value())
            return;

        failingWrites.reset();
        writesFailing.store (false);
    }
    callWriteWatchers();
}

void DatabaseHealth::whenWritesChange (std::function<void()> watcher)
{
    const std::lock_guard<std::mutex> guard (lock);
    writeWatchers.push_back (std::move (watcher));
}

void DatabaseHealth::callWriteWatchers()
{
    std::vector<std::function<void()>> toCall;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Copied rather than swapped: write watchers stay for every later change, not just this
        // one.
        toCall = writeWatchers;
    }

    for (auto& watcher : toCall)
        watcher();
}
} // namespace zelvo

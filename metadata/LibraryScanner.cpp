/*
 * Runs library scans on a thread of its own, which opens its own Database in run and closes it on
 * exit. requestScan and requestFolderScan set atomic flags and wake the thread, with folder
 * targets gathered under targetsLock. The loop in run turns those flags into one scanOnce at a
 * time. Each scan is a LibraryScan that updates the shared counters under progressLock and hands
 * every committed batch to commit, which posts it to the message thread.
 */
#include "metadata/LibraryScanner.h"

#include "core/Log.h"
#include "core/ThreadStop.h"
#include "library/Database.h"
#include "metadata/LibraryScan.h"

#include <juce_events/juce_events.h>

#include <utility>

namespace zelvo
{
namespace
{
constexpr int stopTimeoutMs = 10000;
}

LibraryScanner::LibraryScanner (const juce::File& file) : juce::Thread ("Library scanner"), databaseFile (file)
{
}

LibraryScanner::~LibraryScanner()
{
    // Cleared first so that commits already queued on the message thread skip onFinished; each
    // queued call holds its own copy of the flag, which outlives this object.
    alive->store (false);
    stop();
    database.reset();
}

void LibraryScanner::stop()
{
    ThreadStop::stopAndWait (*this, stopTimeoutMs);
}

void LibraryScanner::requestScan()
{
    // If a scan is running, the flag stays set and the loop in run picks it up right after that
    // scan ends.
    rescanRequested.store (true);
    wake();
}

void LibraryScanner::requestFolderScan (std::vector<ScanTarget> folders)
{
    if (folders.empty())
        return;
    {
        const juce::ScopedLock lock (targetsLock);
        // Appended, not replaced: folders asked for while a scan runs pile up and are scanned
        // together next time.
        requestedTargets.insert (requestedTargets.end(), folders.begin(), folders.end());
        targetsRequested.store (true);
    }
    wake();
}

void LibraryScanner::wake()
{
    // Holding the lock makes the running check and startThread one step, so two callers cannot
    // both start the thread.
    const juce::ScopedLock lock (targetsLock); // one start, whichever thread asks
    if (isThreadRunning())
        notify();
    else
        startThread (juce::Thread::Priority::low);
}

ScanProgress LibraryScanner::progress() const
{
    const juce::ScopedLock lock (progressLock);
    return current;
}

void LibraryScanner::run()
{
    database = std::make_unique<Database> (databaseFile);

    while (! threadShouldExit())
    {
        // A whole scan takes in the folders asked for meanwhile.
        const bool whole = rescanRequested.exchange (false);
        std::vector<ScanTarget> targets;
        {
            const juce::ScopedLock lock (targetsLock);
            if (whole || targetsRequested.load())
            {
                // Taken even for a whole scan, so those folders are not scanned a second time
                // afterwards.
                targets = std::exchange (requestedTargets, {});
                targetsRequested.store (false);
            }
        }

        if (whole || ! targets.empty())
        {
            scanOnce (whole ? std::vector<ScanTarget>() : std::move (targets));
            continue; // a request made during the scan is served at once
        }
        // A notify that came after the checks above leaves the event signalled, so this returns at
        // once instead of missing the request.
        wait (-1);
    }

    database.reset();
}

void LibraryScanner::scanOnce (std::vector<ScanTarget> targets)
{
    // A library that cannot be written to is not scanned: nothing found
    // could be kept. Damage found during a scan ends it.
    if (! database->allowsWrites())
        return;

    // Opened while the file could only be read, this connection
    // would go on failing after the file can be written again.
    if (database->writeTrouble().has_value())
        database->regainWriting();

    const bool wholeLibrary = targets.empty();
    // Set before running so that isScanningAll, once it sees running, reads this scan's kind.
    scanningTargets.store (! wholeLibrary);
    running.store (true);
    // The scan stops at thread exit or when the database stops allowing writes; every intermediate
    // batch it commits goes through commit.
    LibraryScan scan (*database, progressLock, current,
                      [this] { return threadShouldExit() || ! database->allowsWrites(); },
                      [this] (ScanReport report) { commit (std::move (report)); }, std::move (targets));
    scan.passOver (isBeingWritten);
    auto last = scan.run();
    // Cleared before the final commit, so isScanning is already false when onFinished sees the
    // finished report.
    running.store (false);
    logSummary (wholeLibrary);
    last.finished = true;
    last.wholeLibrary = wholeLibrary;
    commit (std::move (last));
}

void LibraryScanner::logSummary (bool wholeLibrary) const
{
    const auto p = progress();
    const bool stopped = threadShouldExit() || ! database->allowsWrites();
    const auto summary = juce::String (stopped ? "Scan stopped: " : "Scan finished: ")
                         + (wholeLibrary ? "" : "changed folders, ")
                         + juce::String (p.found) + " files, " + juce::String (p.added) + " added, "
                         + juce::String (p.updated) + " updated, " + juce::String (p.moved) + " moved, "
                         + juce::String (p.removed) + " removed, "
                         + "longest write " + juce::String (p.longestWriteLockMs, 1) + " ms";
    // What watching finds is frequent and small: its line is for the debug log.
    if (wholeLibrary)
        Log::info ("scanner", summary);
    else
        Log::debug ("scanner", summary);
    if (p.notStored > 0)
        Log::warning ("scanner", juce::String (p.notStored) + (p.notStored == 1 ? " change" : " changes")
                                     + " found by the scan could not be stored; the next scan tries again");
    if (p.unreadable > 0)
        Log::warning ("scanner", juce::String (p.unreadable) + (p.unreadable == 1 ? " file" : " files")
                                     + " could not be read as music (the debug log names them)");
    if (p.badNames > 0)
        Log::warning ("scanner", juce::String (p.badNames) + (p.badNames == 1 ? " file" : " files")
                                     + " skipped: names not valid UTF-8 (the debug log names them)");
    if (! p.awayFolders.isEmpty())
        Log::warning ("scanner", juce::String (p.awayFolders.size()) + (p.awayFolders.size() == 1 ? " folder" : " folders")
                                     + " could not be read; the songs in them were kept");
}

void LibraryScanner::commit (ScanReport report)
{
    report.progress = progress();
    juce::MessageManager::callAsync ([this, flag = alive, report = std::move (report)]
                                     {
                                         // Checked on the message thread: once the destructor has
                                         // cleared it, a queued report is dropped.
                                         if (flag->load() && onFinished != nullptr)
                                             onFinished (report);
                                     });
}
} // namespace zelvo

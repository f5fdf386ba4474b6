#include "metadata/LibraryScanner.h"

#include "library/Database.h"
#include "metadata/LibraryScan.h"

#include <juce_events/juce_events.h>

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
    alive->store (false);
    stopThread (stopTimeoutMs);
    database.reset();
}

void LibraryScanner::requestScan()
{
    rescanRequested.store (true);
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
        if (rescanRequested.exchange (false))
        {
            running.store (true);
            LibraryScan scan (*database, progressLock, current,
                              [this] { return threadShouldExit(); },
                              [this] (ScanReport report) { commit (std::move (report)); });
            auto last = scan.run();
            running.store (false);
            last.finished = true;
            commit (std::move (last));
            continue; // a request made during the scan is served at once
        }
        wait (-1);
    }

    database.reset();
}

void LibraryScanner::commit (ScanReport report)
{
    report.progress = progress();
    juce::MessageManager::callAsync ([this, flag = alive, report = std::move (report)]
                                     {
                                         if (flag->load() && onFinished != nullptr)
                                             onFinished (report);
                                     });
}
} // namespace zelvo

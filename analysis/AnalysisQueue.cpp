#include "analysis/AnalysisQueue.h"

#include "core/Log.h"
#include "core/ThreadStop.h"
#include "library/Database.h"
#include "library/SongAnalysisTable.h"

#include <juce_events/juce_events.h>

namespace zelvo
{
AnalysisQueue::AnalysisQueue (const juce::File& file)
    : juce::Thread ("Analysis"), databaseFile (file)
{
    formatManager.registerBasicFormats();
}

AnalysisQueue::~AnalysisQueue()
{
    *alive = false;
    ThreadStop::stopAndWait (*this, 10000);
}

void AnalysisQueue::start()
{
    startThread (juce::Thread::Priority::low);
}

void AnalysisQueue::setPriorityJob (juce::int64 songId, const juce::File& file, juce::int64 fileMtime)
{
    {
        const juce::ScopedLock sl (lock);
        priorityJob = { songId, file, fileMtime };
        hasPriorityJob = true;
    }
    notify();
}

void AnalysisQueue::analyseAgain (Database& db, const std::vector<Job>& jobs)
{
    std::vector<juce::int64> ids;
    ids.reserve (jobs.size());
    for (const auto& job : jobs)
        ids.push_back (job.songId);
    SongAnalysisTable (db).forget (ids);
    enqueue (jobs);
}

void AnalysisQueue::enqueue (const std::vector<Job>& jobs)
{
    {
        const juce::ScopedLock sl (lock);
        requests.insert (requests.end(), jobs.begin(), jobs.end());
    }
    notify();
}

void AnalysisQueue::run()
{
    Database db (databaseFile);
    if (! db.isOpen())
        Log::error ("analysis", "Analysis runs without the library database: nothing it finds is kept");

    while (! threadShouldExit())
    {
        try
        {
            runNextJob (db);
        }
        catch (const std::exception& e)
        {
            // One song that breaks the analysis must not end it for the others.
            Log::error ("analysis", "A song's analysis failed: " + juce::String (e.what()));
        }
    }
}

void AnalysisQueue::runNextJob (Database& db)
{
    Job job;
    if (takePriorityJob (job))
    {
        if (job.file.existsAsFile())
            runPriorityJob (db, job);
    }
    else if (takeRequest (job))
    {
        // The request removed the song's old row, so it is redone whatever it held.
        if (job.file.existsAsFile())
            analyseAndStore (db, job);
    }
    else if (backgroundEnabled && db.allowsWrites()) // nothing found could be kept
    {
        if (nextBackgroundJob (db, job))
        {
            if (job.file.existsAsFile())
                analyseAndStore (db, job);
        }
        else
        {
            // The walk is through: start from the lowest id when woken again.
            lastScannedId = 0;
            wait (-1);
        }
    }
    else
    {
        wait (-1);
    }
}

bool AnalysisQueue::takePriorityJob (Job& job)
{
    const juce::ScopedLock sl (lock);
    if (! hasPriorityJob)
        return false;
    job = priorityJob;
    hasPriorityJob = false;
    return true;
}

bool AnalysisQueue::takeRequest (Job& job)
{
    const juce::ScopedLock sl (lock);
    if (requests.empty())
        return false;
    job = requests.front();
    requests.pop_front();
    return true;
}

bool AnalysisQueue::newPriorityJobWaiting()
{
    const juce::ScopedLock sl (lock);
    return hasPriorityJob;
}

bool AnalysisQueue::nextBackgroundJob (Database& db, Job& job)
{
    const auto due = SongAnalysisTable (db).nextDue (lastScannedId, analysisVersion);
    if (! due)
        return false;

    job.songId = due->songId;
    job.file = juce::File (due->path);
    job.fileMtime = due->fileMtime;
    lastScannedId = job.songId;
    return true;
}

void AnalysisQueue::runPriorityJob (Database& db, const Job& job)
{
    auto waveform = loadWaveform (db, job.songId, job.fileMtime);
    if (waveform.isEmpty())
    {
        bool stopped = false;
        waveform = computeWaveform (formatManager, job.file, [this, &stopped]
        {
            stopped = threadShouldExit() || newPriorityJobWaiting();
            return stopped;
        });

        // The user has moved on (or the program is closing): the next song
        // comes first, and this one's analysis is left to a later play or
        // the background walk.
        if (stopped)
            return;

        if (! waveform.isEmpty())
            storeWaveform (db, job.songId, job.fileMtime, waveform);
    }

    if (! waveform.isEmpty())
        postWaveform (job.songId, std::move (waveform));

    if (! SongAnalysisTable (db).isCurrent (job.songId, job.fileMtime, analysisVersion))
        analyseAndStore (db, job);
}

void AnalysisQueue::analyseAndStore (Database& db, const Job& job)
{
    auto result = Analysis::analyse (formatManager, job.file, [this] { return threadShouldExit(); });

    // A result cut short means nothing; the song stays due for later.
    if (threadShouldExit())
        return;

    std::optional<double> bpm;
    if (result.hasBpm)
        bpm = result.bpm;
    std::optional<SongAnalysisTable::Key> key;
    if (result.hasKey)
        key = SongAnalysisTable::Key { result.keyRoot, result.keyScale, result.keyConfidence };
    SongAnalysisTable (db).store (job.songId, bpm, key, job.fileMtime, analysisVersion);

    postResult (job.songId, std::move (result));
}

void AnalysisQueue::postWaveform (juce::int64 songId, Waveform waveform)
{
    juce::MessageManager::callAsync ([this, flag = alive, songId, waveform = std::move (waveform)]
    {
        if (*flag && onWaveform)
            onWaveform (songId, waveform);
    });
}

void AnalysisQueue::postResult (juce::int64 songId, Analysis::Result result)
{
    juce::MessageManager::callAsync ([this, flag = alive, songId, result = std::move (result)]
    {
        if (*flag && onAnalysed)
            onAnalysed (songId, result);
    });
}
} // namespace zelvo

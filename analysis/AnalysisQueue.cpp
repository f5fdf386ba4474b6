#include "analysis/AnalysisQueue.h"

#include "core/Log.h"
#include "core/ThreadStop.h"
#include "library/Database.h"
#include "library/SongAnalysisTable.h"
#include "library/SongLoudnessTable.h"
#include "library/SongsTable.h"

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
        else if (nextLoudnessJob (db, job))
        {
            if (job.file.existsAsFile())
                measureAndStore (db, job);
        }
        else
        {
            // The walks are through: start from the lowest id when woken again.
            lastScannedId = 0;
            lastMeasuredId = 0;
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

namespace
{
// A walk's next song as a job, and the walk moved on past it.
template <typename Due>
bool takeDue (const std::optional<Due>& due, AnalysisQueue::Job& job, juce::int64& walkedTo)
{
    if (! due)
        return false;

    job.songId = due->songId;
    job.file = juce::File (due->path);
    job.fileMtime = due->fileMtime;
    walkedTo = job.songId;
    return true;
}
} // namespace

bool AnalysisQueue::nextBackgroundJob (Database& db, Job& job)
{
    return takeDue (SongAnalysisTable (db).nextDue (lastScannedId, analysisVersion), job, lastScannedId);
}

bool AnalysisQueue::nextLoudnessJob (Database& db, Job& job)
{
    return takeDue (SongLoudnessTable (db).nextDue (lastMeasuredId), job, lastMeasuredId);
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
        {
            storeWaveform (db, job.songId, job.fileMtime, waveform);
            correctDuration (db, job.songId, waveform.decodedSeconds);
        }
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
    storeLoudness (db, job, result.loudness);
    correctDuration (db, job.songId, result.decodedSeconds);

    postResult (job.songId, std::move (result));
}

void AnalysisQueue::measureAndStore (Database& db, const Job& job)
{
    const auto loudness = Analysis::measureLoudness (formatManager, job.file, [this] { return threadShouldExit(); });
    if (threadShouldExit())
        return;
    storeLoudness (db, job, loudness);
}

void AnalysisQueue::storeLoudness (Database& db, const Job& job, const std::optional<SongLoudness>& loudness)
{
    // A song that gave nothing (silence, or audio that could not be decoded)
    // is kept as measured, so the walk does not try it again until it changes.
    SongLoudnessTable::Figures figures;
    if (loudness)
    {
        figures.integrated = loudness->integrated;
        figures.range = loudness->range;
        figures.truePeak = loudness->truePeak;
        figures.gatingBlocks = loudness->histogram.toBytes();
    }
    SongLoudnessTable (db).store (job.songId, figures, job.fileMtime);
}

void AnalysisQueue::correctDuration (Database& db, juce::int64 songId, double decodedSeconds)
{
    // Headers of damaged or cut-off files claim lengths far from their audio;
    // once the whole song has been decoded, the library keeps what it held.
    if (decodedSeconds > 0.0 && db.allowsWrites())
        SongsTable (db).correctDuration (songId, decodedSeconds);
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

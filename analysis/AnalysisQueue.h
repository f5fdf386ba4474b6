#pragma once

#include "analysis/Analysis.h"
#include "analysis/Waveform.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace zelvo
{
class Database;

/** The "Analysis" thread: the playing song's waveform and tempo/key first,
    then songs the user asked for, in order, then (when enabled) every song of
    the library whose analysis is missing or stale, by increasing id, and
    last the loudness of songs analysed before it was measured. It
    writes through its own connection and reports on the message thread. */
class AnalysisQueue : public juce::Thread
{
public:
    /** The version written with every result; rows below it are redone. */
    static constexpr int analysisVersion = 2;

    struct Job
    {
        juce::int64 songId = 0;
        juce::File file;
        juce::int64 fileMtime = 0;  // the song row's file_mtime
    };

    /** `databaseFile` is the library database; the thread opens its own
        connection to it when it starts. */
    explicit AnalysisQueue (const juce::File& databaseFile);
    ~AnalysisQueue() override;

    /** Called on the message thread with each stored result. */
    std::function<void (juce::int64 songId, const Analysis::Result&)> onAnalysed;

    /** Called on the message thread with the playing song's waveform. */
    std::function<void (juce::int64 songId, const Waveform&)> onWaveform;

    /** Starts the thread at low priority; wire the callbacks first. */
    void start();

    /** The song that just started playing; replaces any earlier one and cuts
        short a waveform still being computed for it. */
    void setPriorityJob (juce::int64 songId, const juce::File& file, juce::int64 fileMtime);

    /** Songs to analyse again, in this order, ahead of the background walk.
        The caller removes their old rows first. */
    void enqueue (const std::vector<Job>& jobs);

    /** Forgets the songs' stored tempo and key (on the caller's connection,
        message thread) and enqueues them, so they are analysed afresh first. */
    void analyseAgain (Database& db, const std::vector<Job>& jobs);

    /** Whether the library is walked for missing analyses. The caller calls
        notify() after turning it on. */
    void setBackgroundEnabled (bool on) noexcept { backgroundEnabled = on; }
    bool isBackgroundEnabled() const noexcept { return backgroundEnabled; }

    void run() override;

private:
    /** Takes the most urgent job and runs it, or waits when there is none. */
    void runNextJob (Database& db);
    bool takePriorityJob (Job& job);
    bool takeRequest (Job& job);
    bool nextBackgroundJob (Database& db, Job& job);
    bool nextLoudnessJob (Database& db, Job& job);
    bool newPriorityJobWaiting();

    void runPriorityJob (Database& db, const Job& job);
    void analyseAndStore (Database& db, const Job& job);
    void measureAndStore (Database& db, const Job& job);
    void storeLoudness (Database& db, const Job& job, const std::optional<SongLoudness>& loudness);

    void correctDuration (Database& db, juce::int64 songId, double decodedSeconds);
    void postWaveform (juce::int64 songId, Waveform waveform);
    void postResult (juce::int64 songId, Analysis::Result result);

    const juce::File databaseFile;
    juce::AudioFormatManager formatManager;

    juce::CriticalSection lock;
    Job priorityJob;
    bool hasPriorityJob = false;
    std::deque<Job> requests;

    juce::int64 lastScannedId = 0;
    juce::int64 lastMeasuredId = 0;
    std::atomic<bool> backgroundEnabled { true };

    // Cleared on destruction; every posted callback checks it first.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (AnalysisQueue)
};
} // namespace zelvo

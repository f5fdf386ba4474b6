#pragma once

#include "cd/DiscSource.h"
#include "cd/ImportJob.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <mutex>

namespace zelvo
{
/** Rips the chosen tracks on its own thread, "CD import": reads each track's
    sectors, encodes them into a ".part" file, moves it into place (never over
    an existing file) and tags it. Progress and the outcome are read by the
    page at any time. */
class CdImporter : private juce::Thread
{
public:
    struct Progress
    {
        int currentTrack = 0; // index into the job's tracks
        int trackCount = 0;
        double fraction = 0.0;
        double speed = 0.0; // seconds of audio per second of wall-clock time
    };

    struct Outcome
    {
        juce::Array<juce::File> files;
        juce::StringArray messages;
        bool stopped = false;
        bool discChanged = false;
        bool ready = false;
    };

    CdImporter (std::shared_ptr<DiscSource> source, DiscToc toc, ImportJob job);
    ~CdImporter() override;

    void start();
    /** Asks the thread to stop; the unfinished file is deleted. */
    void requestStop() { signalThreadShouldExit(); }

    Progress progress() const;
    Outcome outcome() const;
    const juce::File& albumFolder() const noexcept { return folder; }
    const ImportJob& job() const noexcept { return importJob; }

    /** Blocks per read: 26 sectors. */
    static constexpr int sectorsPerBlock = 26;

private:
    void run() override;
    bool importTrack (const ImportJob::Track& track, juce::Array<juce::File>& files, juce::StringArray& messages);
    void addSectorsDone (int sectors);
    bool writeTags (const juce::File& file, const ImportJob::Track& track, const juce::String& v1, const juce::String& v2);

    const std::shared_ptr<DiscSource> source;
    const DiscToc toc;
    const ImportJob importJob;
    const juce::File folder;
    juce::int64 totalSectors = 0;
    juce::int64 sectorsDone = 0; // the thread's own count
    double startedAt = 0.0;

    mutable std::mutex lock;
    Progress sharedProgress;
    Outcome sharedOutcome;
};
} // namespace zelvo

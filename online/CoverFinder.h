#pragma once

#include "core/LivenessFlag.h"
#include "online/CoverCandidate.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace zelvo
{
class Database;

/** Finds cover art online for songs that have none. One thread, "Cover
    lookup", walks the library slowly in song id order and stores a cover
    only when it is sure of the match; between steps it runs the jobs the
    interface queues: a search for the cover picker and the download of
    the candidate the user picked. Covers are kept as files in the "online"
    folder of the artwork folder and recorded per song in online_covers.

    The walk starts only once the library's first scan is complete, pauses
    ten minutes when a service cannot be reached, looks a song without a
    sure match up again after 60 days, and never looks up a song the user
    removed an online cover from. */
class CoverFinder : private juce::Thread
{
public:
    enum class Outcome
    {
        noneLeft,
        nextNow,
        lookedUp,
        failed
    };

    CoverFinder (const juce::File& databaseFile, const juce::File& artworkFolder);
    /** Stops the thread, waiting up to 20 s for the request it is in. */
    ~CoverFinder() override;

    void start();

    /** Called on the message thread with the id of a song whose cover was stored. */
    std::function<void (juce::int64 songId)> onCoverStored;

    /** The walk runs only while enabled (the covers.online setting). */
    void setEnabled (bool on);
    /** The library changed: walk again from the first song. */
    void setRestart();
    /** The library's first scan is complete. */
    void setActive();
    void wake() { notify(); }

    bool isEnabled() const noexcept { return enabled.load(); }
    bool isActive() const noexcept { return active.load(); }

    /** Searches both services for the song; the callback runs on the message thread. */
    void searchFor (const juce::String& artist, const juce::String& title, double lengthSeconds,
                    std::function<void (const CoverSearchResult&)> callback);

    /** Downloads and stores the candidate as the song's chosen cover, if the
        requester still lives when the job runs. On the message thread
        afterwards: onCoverStored when it was stored, then the callback with
        the bytes (empty on failure). */
    void useCandidate (juce::int64 songId, const CoverCandidate& candidate, LivenessFlag::Shared requester,
                       std::function<void (const juce::MemoryBlock&)> callback);

    /** Downloads a thumbnail for the picker (8 s); any thread. */
    static juce::MemoryBlock downloadThumbnail (const juce::String& address, const std::function<bool()>& shouldStop = {});

    /** Where the walk stands: the last song looked at, -1 once it is done. For tests and the settings page. */
    juce::int64 cursorPosition() const noexcept { return cursor.load(); }

private:
    void run() override;
    bool runOneJob();
    /** Waits for a wake-up while running queued jobs, up to the time given. */
    void runJobsUntil (juce::int64 untilMs);
    Outcome lookUpNext();
    bool storeCover (juce::int64 songId, const CoverCandidate& candidate, bool chosen, juce::MemoryBlock& bytes);
    void queue (std::function<void()> job);
    bool stopping() const { return threadShouldExit(); }

    const juce::File databaseFile;
    const juce::File artworkFolder;
    std::unique_ptr<Database> db; // opened and used on the thread only

    std::atomic<bool> enabled { true };
    std::atomic<bool> active { false };
    std::atomic<bool> restart { true };
    std::atomic<juce::int64> cursor { 0 };
    juce::int64 pauseUntil = 0; // the thread's own

    std::mutex jobsLock;
    std::deque<std::function<void()>> jobs;
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (CoverFinder)
};
} // namespace zelvo

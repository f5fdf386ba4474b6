#pragma once

#include "metadata/ScanTarget.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace zelvo
{
/** Follows the library folders through inotify, on a thread of its own
    ("Folder watcher"), and tells which folders changed so that just those
    are scanned. Every folder below a library folder is watched; folders
    that appear are watched as they come, and those that go are dropped.
    Changes are gathered until things have been quiet for a moment, so that
    a copy of an album is one scan, not one per file; a file being written
    counts once it is closed.

    A library folder whose file system sends no events (network and FUSE
    mounts), or that could not be watched whole because the system's limit
    of watches was reached, is instead looked at whole every so often; the
    log says which and why. */
class FolderWatcher : private juce::Thread, private juce::Thread::Listener
{
public:
    /** Called on the watcher's thread with the folders to scan. */
    using ChangesHandler = std::function<void (std::vector<ScanTarget>)>;

    struct Options
    {
        int quietMs = 400;            // changes settle for this long before they are told
        int longestWaitMs = 2000;     // however busy the folders, changes are told after this
        int maxWatches = 0;           // fewer watches than the system allows; 0: as many as it allows
        juce::int64 periodicMs = 15 * 60 * 1000; // how often folders that are not watched are scanned; 0: never
    };

    FolderWatcher (ChangesHandler onChanges, Options options);
    explicit FolderWatcher (ChangesHandler onChanges);
    ~FolderWatcher() override;

    /** Watches these library folders (full paths) from now on, in place of
        the ones before. Starts the thread the first time. Any thread. */
    void watch (const juce::StringArray& libraryFolders);

    /** Stops the thread and waits for it: no change is told after this. */
    void stop();

    /** How often folders that are not watched are scanned whole; 0: never. */
    void setPeriodicScan (juce::int64 intervalMs);

    /** The library folders looked at only periodically, as the watcher last
        set them up. */
    juce::StringArray periodicFolders() const;

    /** The number of folders watched now. */
    int watchedFolderCount() const noexcept { return watchedCount.load(); }

    /** True while the file is being written: changed and not yet closed.
        A scan passes over it; its closing brings it to the next. Any thread. */
    bool isBeingWritten (const std::string& path) const;

    /** True once the watches of the folders last asked for are in place. */
    bool isReady() const noexcept { return ready.load(); }

private:
    void run() override;
    void exitSignalSent() override;
    void rebuildWatches();
    void watchTree (const juce::String& folder, const juce::String& libraryFolder);
    bool addWatch (const juce::String& folder, const juce::String& libraryFolder);
    void dropWatchesAt (const juce::String& folder);
    void readEvents();
    void handleEvent (int wd, juce::uint32 mask, const juce::String& name);
    void noteChange (ScanTarget target);
    void noteWriting (const juce::String& path, bool writing);
    void fallBackToPeriodic (const juce::String& libraryFolder, const juce::String& why);
    void tellChanges();
    void tellPeriodic();
    int pollTimeoutMs() const;
    void wakeUp();

    const ChangesHandler onChanges;
    const Options options;

    int inotifyFd = -1;
    int wakeFd = -1;

    juce::CriticalSection requestLock;
    juce::StringArray requestedFolders;
    bool foldersChanged = false;
    juce::int64 periodicMs;

    // Thread only.
    juce::StringArray libraryFolders;
    std::map<int, juce::String> folderOfWatch;
    std::map<int, juce::String> libraryFolderOfWatch;
    std::vector<ScanTarget> changes;
    juce::int64 firstChangeMs = 0, lastChangeMs = 0, nextPeriodicMs = 0;
    bool limitReached = false;

    mutable juce::CriticalSection writingLock;
    std::unordered_set<std::string> beingWritten;

    mutable juce::CriticalSection periodicLock;
    juce::StringArray periodic;
    std::atomic<int> watchedCount { 0 };
    std::atomic<bool> ready { false };

    JUCE_DECLARE_NON_COPYABLE (FolderWatcher)
};
} // namespace zelvo

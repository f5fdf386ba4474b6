#pragma once

#include "metadata/ScanReport.h"
#include "metadata/ScanTarget.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelvo
{
class Database;

/** Brings the songs table in line with the music files under the library
    folders, on a thread of its own ("Library scanner") with its own database
    connection: reads the tags of new and changed files, writes them in
    batches of 250, removes songs whose files are gone, and reports every
    commit to the message thread through onFinished. */
class LibraryScanner : private juce::Thread
{
public:
    explicit LibraryScanner (const juce::File& databaseFile);

    /** Stops a scan in progress (what it wrote so far is kept, nothing is
        removed) and waits up to ten seconds for the thread. */
    ~LibraryScanner() override;

    /** Stops a scan in progress as the destructor does, and waits for the
        thread, so that nothing it calls is used after this. */
    void stop();

    /** Starts a scan, or one more after the current one. Message thread. */
    void requestScan();

    /** Starts a scan of just these folders (what changed in them), or one
        after the current scan; requests made meanwhile are served together,
        and a whole scan asked for meanwhile takes them in. Any thread. */
    void requestFolderScan (std::vector<ScanTarget> folders);

    bool isScanning() const noexcept { return running.load(); }
    /** Scanning, or a scan was asked for and has not begun yet. */
    bool isBusy() const noexcept { return running.load() || rescanRequested.load() || targetsRequested.load(); }
    /** Scanning the whole library: what the status bar shows. */
    bool isScanningAll() const noexcept { return running.load() && ! scanningTargets.load(); }

    /** A copy of the counters, consistent with each other. */
    ScanProgress progress() const;

    /** Called on the message thread after every commit with what it changed;
        its finished flag is false after an intermediate batch, true when a
        scan has ended. */
    std::function<void (const ScanReport&)> onFinished;

    /** Tells whether a file (full path) is being written at the moment, so
        that scans pass over it; called on the scanner's thread. Set before
        the first scan. */
    std::function<bool (const std::string& path)> isBeingWritten;

private:
    void run() override;
    void wake();
    void scanOnce (std::vector<ScanTarget> targets);
    void commit (ScanReport report);
    void logSummary (bool wholeLibrary) const;

    const juce::File databaseFile;
    const std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::atomic<bool> running { false };
    std::atomic<bool> rescanRequested { false };
    std::atomic<bool> targetsRequested { false };
    std::atomic<bool> scanningTargets { false };
    juce::CriticalSection targetsLock;
    std::vector<ScanTarget> requestedTargets;

    juce::CriticalSection progressLock;
    ScanProgress current;

    std::unique_ptr<Database> database; // lives while the thread runs

    JUCE_DECLARE_NON_COPYABLE (LibraryScanner)
};
} // namespace zelvo

/*
 * Runs one background thread that keeps inotify watches on every folder of the library trees and
 * gathers the changes they report. It hands those changes to the handler in batches, and falls
 * back to timed scans for library folders that cannot be watched. watch() and setPeriodicScan()
 * only store a request under requestLock and wake the thread through an eventfd; the thread
 * rebuilds watches, polls, reads events and decides when to report. So the watch maps, change list
 * and timers are used by that thread alone. Other threads read only the locked set of files being
 * written and the list of folders scanned on a timer.
 */
#include "metadata/FolderWatcher.h"

#include "core/Log.h"
#include "core/ThreadStop.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>

namespace zelvo
{
namespace
{
// How long stop() lets the thread take to end, passed to ThreadStop::stopAndWait.
constexpr int stopTimeoutMs = 10000;
constexpr size_t eventBufferBytes = 64 * 1024; // many events per read, bounded
constexpr size_t mostFilesBeingWritten = 4096;  // past this, files are scanned as they are

// IN_ONLYDIR makes a watch on anything but a folder fail with ENOTDIR. The SELF events tell when a
// watched folder itself goes; IN_IGNORED, IN_UNMOUNT and IN_Q_OVERFLOW arrive without being asked
// for.
constexpr juce::uint32 watchedEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE
                                       | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A counter since startup, used only for differences and deadlines, never stored as a date.
juce::int64 nowMs()
{
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

juce::String childOf (const juce::String& folder, const juce::String& name)
{
    return folder.endsWithChar ('/') ? folder + name : folder + "/" + name;
}

/** File systems whose changes made elsewhere (another machine, a FUSE
    process) send no inotify events: what is on them is only seen by looking. */
juce::String silentFileSystem (const juce::String& folder)
{
    // The file system's magic number from statfs; the name returned is only used in the log
    // message.
    struct statfs info {};
    if (::statfs (folder.toRawUTF8(), &info) != 0)
        return {};

    struct Known
    {
        unsigned long magic;
        const char* name;
    };
    static const Known silent[] {
        { 0x6969, "NFS" },          { 0x517B, "SMB" },          { 0xFF534D42, "CIFS" },
        { 0xFE534D42, "SMB2" },     { 0x65735546, "FUSE" },     { 0x01021997, "9P" },
        { 0x00C36400, "Ceph" },     { 0x564C, "NCP" },          { 0x73757245, "Coda" },
        { 0x47504653, "GPFS" },     { 0x0BD00BD0, "Lustre" },   { 0x6B414653, "AFS" },
    };
    for (const auto& fs : silent)
        if ((unsigned long) (juce::uint32) info.f_type == fs.magic)
            return fs.name;
    return {};
}
} // namespace

FolderWatcher::FolderWatcher (ChangesHandler handler)
    : FolderWatcher (std::move (handler), Options())
{
}

FolderWatcher::FolderWatcher (ChangesHandler handler, Options chosen)
    : juce::Thread ("Folder watcher"), onChanges (std::move (handler)), options (chosen), periodicMs (chosen.periodicMs)
{
    // Non-blocking, so readEvents can read until the queue is empty and stop there instead of
    // waiting. A negative descriptor is ignored by poll, which then waits only on the wake
    // descriptor and timers.
    inotifyFd = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    wakeFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotifyFd < 0)
        Log::warning ("watcher", "Folders cannot be watched (" + juce::String (std::strerror (errno))
                                     + "); they are scanned periodically instead");
    // As a listener, the thread has exitSignalSent called when it is asked to exit, which breaks a
    // poll that could otherwise wait forever.
    addListener (this);
}

FolderWatcher::~FolderWatcher()
{
    // The thread is stopped before the descriptors it polls are closed.
    stop();
    removeListener (this);
    if (inotifyFd >= 0)
        ::close (inotifyFd);
    if (wakeFd >= 0)
        ::close (wakeFd);
}

// Only stores the request. The thread starts on first use, and ready stays false until the thread
// has rebuilt its watches for this list.
void FolderWatcher::watch (const juce::StringArray& folders)
{
    {
        const juce::ScopedLock lock (requestLock);
        requestedFolders = folders;
        foldersChanged = true;
        ready.store (false);
        if (! isThreadRunning())
            startThread (juce::Thread::Priority::low);
    }
    // Woken outside the lock, so the thread can take requestLock as soon as poll returns.
    wakeUp();
}

void FolderWatcher::stop()
{
    ThreadStop::stopAndWait (*this, stopTimeoutMs);
}

void FolderWatcher::setPeriodicScan (juce::int64 intervalMs)
{
    {
        const juce::ScopedLock lock (requestLock);
        // Negative intervals become 0, which means no timer. The watches themselves are kept,
        // since rebuildWatches only redoes them when the folder list differs.
        periodicMs = std::max<juce::int64> (0, intervalMs);
        foldersChanged = true; // sets the next time from the new interval
    }
    wakeUp();
}

bool FolderWatcher::isBeingWritten (const std::string& path) const
{
    const juce::ScopedLock lock (writingLock);
    return beingWritten.count (path) > 0;
}

void FolderWatcher::noteWriting (const juce::String& path, bool writing)
{
    const juce::ScopedLock lock (writingLock);
    // A finished write is always erased, but new paths stop being added at the cap, so files past
    // it are scanned while still being written.
    if (! writing)
        beingWritten.erase (path.toStdString());
    else if (beingWritten.size() < mostFilesBeingWritten)
        beingWritten.insert (path.toStdString());
}

juce::StringArray FolderWatcher::periodicFolders() const
{
    const juce::ScopedLock lock (periodicLock);
    return periodic;
}

void FolderWatcher::exitSignalSent()
{
    wakeUp();
}

// Adds 1 to the eventfd counter. Several wakes before the thread reads collapse into one read.
void FolderWatcher::wakeUp()
{
    if (wakeFd >= 0)
    {
        const juce::uint64 one = 1;
        [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
    }
}

//==============================================================================
void FolderWatcher::run()
{
    while (! threadShouldExit())
    {
        bool rebuild = false;
        {
            const juce::ScopedLock lock (requestLock);
            // The flag is taken and cleared under the lock, so a request made during a rebuild
            // sets it again and is not lost.
            rebuild = std::exchange (foldersChanged, false);
        }
        if (rebuild)
            rebuildWatches();

        pollfd fds[2] { { inotifyFd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
        const auto result = ::poll (fds, 2, pollTimeoutMs());
        // An exit signal wakes poll through the eventfd, and is checked before any work.
        if (threadShouldExit())
            break;

        if (result > 0 && (fds[1].revents & POLLIN) != 0)
        {
            // Draining the counter to zero keeps the next poll from returning at once.
            juce::uint64 count = 0;
            [[maybe_unused]] const auto read = ::read (wakeFd, &count, sizeof (count));
        }
        if (result > 0 && (fds[0].revents & POLLIN) != 0)
            readEvents();

        const auto now = nowMs();
        // With quietMs 2000 and longestWaitMs 10000, a change every second never goes quiet, so it
        // is sent 10 s after the first change.
        if (! changes.empty() && (now - lastChangeMs >= options.quietMs || now - firstChangeMs >= options.longestWaitMs))
            tellChanges();
        if (nextPeriodicMs > 0 && now >= nextPeriodicMs)
            tellPeriodic();
    }
}

// Returns -1, which makes poll wait forever, when no batch or timed scan is due. With lastChange
// 1000, quiet 2000, firstChange 0, longest 10000 and now 1500, the wait is 3000 - 1500 = 1500.
int FolderWatcher::pollTimeoutMs() const
{
    // Nothing to wait for but events: no waking up while nothing changes.
    juce::int64 timeout = -1;
    const auto now = nowMs();
    if (! changes.empty())
        timeout = std::max<juce::int64> (0, std::min (lastChangeMs + options.quietMs, firstChangeMs + options.longestWaitMs) - now);
    if (nextPeriodicMs > 0)
    {
        const auto untilPeriodic = std::max<juce::int64> (0, nextPeriodicMs - now);
        timeout = timeout < 0 ? untilPeriodic : std::min (timeout, untilPeriodic);
    }
    return (int) std::min<juce::int64> (timeout, INT_MAX);
}

void FolderWatcher::rebuildWatches()
{
    juce::StringArray folders;
    juce::int64 interval = 0;
    {
        const juce::ScopedLock lock (requestLock);
        folders = requestedFolders;
        interval = periodicMs;
    }

    // An unchanged list keeps every watch; only the periodic deadline below is worked out again.
    if (folders != libraryFolders)
    {
        for (const auto& [wd, path] : folderOfWatch)
            ::inotify_rm_watch (inotifyFd, wd);
        folderOfWatch.clear();
        libraryFolderOfWatch.clear();
        // A new list gets a fresh try at the watch limit, and all being-written and periodic state
        // of the old list is dropped.
        limitReached = false;
        {
            const juce::ScopedLock lock (writingLock);
            beingWritten.clear();
        }
        {
            const juce::ScopedLock lock (periodicLock);
            periodic.clear();
        }

        libraryFolders = folders;
        for (const auto& folder : libraryFolders)
        {
            if (threadShouldExit())
                return;

            if (inotifyFd < 0)
                fallBackToPeriodic (folder, "the system offers no watching");
            else if (const auto fs = silentFileSystem (folder); fs.isNotEmpty())
                fallBackToPeriodic (folder, "its file system (" + fs + ") does not tell of changes");
            else
                watchTree (folder, folder);
        }
        watchedCount.store ((int) folderOfWatch.size());
        Log::debug ("watcher", "Watching " + juce::String ((int) folderOfWatch.size()) + " folders");
    }

    const bool anyPeriodic = ! periodicFolders().isEmpty();
    // 0 means no timed scan is pending; the next one is a whole interval from now.
    nextPeriodicMs = anyPeriodic && interval > 0 ? nowMs() + interval : 0;
    ready.store (true);
}

// Each watched folder records the library folder it belongs to, so events deep in a tree can be
// traced back to their root.
void FolderWatcher::watchTree (const juce::String& folder, const juce::String& libraryFolder)
{
    if (threadShouldExit() || ! addWatch (folder, libraryFolder))
        return;

    // Watched before it is listed: a folder made inside meanwhile is seen either way.
    DIR* listing = ::opendir (folder.toRawUTF8());
    if (listing == nullptr)
        return;

    juce::StringArray subfolders;
    while (const auto* item = ::readdir (listing))
    {
        if (std::strcmp (item->d_name, ".") == 0 || std::strcmp (item->d_name, "..") == 0)
            continue;
        const auto path = childOf (folder, juce::String::fromUTF8 (item->d_name));
        struct stat info {};
        // Some file systems give DT_UNKNOWN, and links report DT_LNK; stat follows both to see
        // whether a folder lies behind them.
        if (item->d_type == DT_DIR || ((item->d_type == DT_UNKNOWN || item->d_type == DT_LNK)
                                       && ::stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)))
            subfolders.add (path);
    }
    ::closedir (listing);

    // Recursion starts after closedir, so only one listing is open at a time however deep the tree
    // is.
    for (const auto& subfolder : subfolders)
        watchTree (subfolder, libraryFolder);
}

bool FolderWatcher::addWatch (const juce::String& folder, const juce::String& libraryFolder)
{
    // Once the limit is hit, no more watches are tried until the folder list changes; the affected
    // library folders are scanned on the timer.
    if (limitReached)
        return false;

    int wd = -1;
    // The maxWatches option acts as if the system limit were hit, by setting ENOSPC and taking the
    // same path as a real one.
    if (options.maxWatches > 0 && (int) folderOfWatch.size() >= options.maxWatches)
        errno = ENOSPC;
    else
        wd = ::inotify_add_watch (inotifyFd, folder.toRawUTF8(), watchedEvents);

    if (wd < 0)
    {
        if (errno == ENOSPC)
        {
            limitReached = true;
            fallBackToPeriodic (libraryFolder, "the system's limit of watched folders was reached "
                                               "(fs.inotify.max_user_watches)");
        }
        else if (folder == libraryFolder)
        {
            fallBackToPeriodic (libraryFolder, "it cannot be watched now (" + juce::String (std::strerror (errno)) + ")");
        }
        else if (errno != ENOENT && errno != ENOTDIR)
        {
            Log::debug ("watcher", "Not watched (" + juce::String (std::strerror (errno)) + "): " + folder);
        }
        return false;
    }

    // The same folder reached again through a link keeps the watch and the
    // path it was first found at, and is not walked a second time.
    if (auto known = folderOfWatch.find (wd); known != folderOfWatch.end() && known->second != folder)
        return false;

    folderOfWatch[wd] = folder;
    libraryFolderOfWatch[wd] = libraryFolder;
    return true;
}

void FolderWatcher::dropWatchesAt (const juce::String& folder)
{
    // Both maps are kept in step; erase returns the next iterator, so the loop advances without
    // skipping.
    for (auto watch = folderOfWatch.begin(); watch != folderOfWatch.end();)
    {
        if (isInOrBelow (watch->second, folder))
        {
            ::inotify_rm_watch (inotifyFd, watch->first);
            libraryFolderOfWatch.erase (watch->first);
            watch = folderOfWatch.erase (watch);
        }
        else
        {
            ++watch;
        }
    }
}

void FolderWatcher::fallBackToPeriodic (const juce::String& libraryFolder, const juce::String& why)
{
    {
        const juce::ScopedLock lock (periodicLock);
        // Each library folder falls back once, however many of its subfolders fail.
        if (periodic.contains (libraryFolder))
            return;
        periodic.add (libraryFolder);
    }
    juce::int64 interval = 0;
    {
        const juce::ScopedLock lock (requestLock);
        interval = periodicMs;
    }
    // 30000 ms reads "every 30.0 s", and 300000 ms reads "every 5 min".
    const auto every = interval <= 0 ? juce::String ("only when asked")
                                     : interval < 60000 ? "every " + juce::String (interval / 1000.0, 1) + " s"
                                                        : "every " + juce::String (interval / 60000) + " min";
    Log::warning ("watcher", "Not watched, " + why + "; scanned " + every + " instead: " + libraryFolder);
    // A timer that is already scheduled is left alone; only a missing one is started.
    if (nextPeriodicMs == 0 && interval > 0)
        nextPeriodicMs = nowMs() + interval;
}

//==============================================================================
void FolderWatcher::readEvents()
{
    // Aligned so that event records can be read in place. The loop ends when the non-blocking read
    // returns -1 on an empty queue.
    alignas (inotify_event) char buffer[eventBufferBytes];
    for (;;)
    {
        const auto length = ::read (inotifyFd, buffer, sizeof (buffer));
        if (length <= 0)
            return;

        for (ssize_t offset = 0; offset + (ssize_t) sizeof (inotify_event) <= length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            // Records vary in length: len counts the name with its padding, which strnlen trims
            // off.
            const auto next = offset + (ssize_t) sizeof (inotify_event) + (ssize_t) event->len;
            // A record cut off at the end of the buffer is not read.
            if (next > length)
                break;
            const auto name = event->len > 0 ? juce::String::fromUTF8 (event->name, (int) ::strnlen (event->name, event->len))
                                             : juce::String();
            handleEvent (event->wd, event->mask, name);
            offset = next;
        }
    }
}

void FolderWatcher::handleEvent (int wd, juce::uint32 mask, const juce::String& name)
{
    // An overflow carries no watch; every library folder is reported whole, since any event may be
    // missing.
    if ((mask & IN_Q_OVERFLOW) != 0)
    {
        // Events were lost: nothing short of everything is sure to be right.
        Log::debug ("watcher", "Too many changes at once; the library folders are scanned whole");
        for (const auto& folder : libraryFolders)
            noteChange ({ folder, true });
        return;
    }

    const auto watched = folderOfWatch.find (wd);
    if (watched == folderOfWatch.end())
        return;
    const auto folder = watched->second;
    const auto libraryFolder = libraryFolderOfWatch[wd];

    // The kernel has dropped this watch, either after inotify_rm_watch or because the folder is
    // gone, so only the maps are updated.
    if ((mask & IN_IGNORED) != 0)
    {
        libraryFolderOfWatch.erase (wd);
        folderOfWatch.erase (watched);
        watchedCount.store ((int) folderOfWatch.size());
        return;
    }

    if ((mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0)
    {
        // Only a library folder itself is told here: a folder inside was told
        // by its parent. A library folder that went is scanned (and found
        // away); until it is back it can only be looked at now and then.
        if (folder == libraryFolder)
        {
            // Its watches now follow a tree that is elsewhere, or nothing.
            dropWatchesAt (folder);
            watchedCount.store ((int) folderOfWatch.size());
            noteChange ({ folder, true });
            fallBackToPeriodic (folder, "it went away (unmounted, moved or deleted)");
        }
        return;
    }

    const auto path = childOf (folder, name);
    // A new folder is watched with its whole subtree at once, and a removed one drops its watches;
    // either way the folder itself is reported with the flag true.
    if ((mask & IN_ISDIR) != 0)
    {
        if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0)
            watchTree (path, libraryFolder);
        else if ((mask & (IN_DELETE | IN_MOVED_FROM)) != 0)
            dropWatchesAt (path);
        watchedCount.store ((int) folderOfWatch.size());
        noteChange ({ path, true });
        return;
    }

    // A file being written is looked at once it is closed; until then scans
    // pass over it, so that a copy in progress is never read half made.
    if ((mask & IN_MODIFY) != 0)
        noteWriting (path, true);
    if ((mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)) != 0)
    {
        noteWriting (path, false);
        // File events report the folder the file lies in, with the flag false.
        noteChange ({ folder, false });
    }
}

void FolderWatcher::noteChange (ScanTarget target)
{
    const auto now = nowMs();
    // The first change of a batch starts the longestWaitMs clock; every change restarts the quiet
    // clock.
    if (changes.empty())
        firstChangeMs = now;
    lastChangeMs = now;
    changes.push_back (std::move (target));
}

void FolderWatcher::tellChanges()
{
    // Emptying the list means the next change starts a new batch with a fresh first-change time.
    auto targets = mergedTargets (std::exchange (changes, {}));
    if (onChanges != nullptr)
        onChanges (std::move (targets));
}

void FolderWatcher::tellPeriodic()
{
    juce::int64 interval = 0;
    {
        const juce::ScopedLock lock (requestLock);
        interval = periodicMs;
    }
    // The next scan is set before the handler runs, so a slow handler does not push the schedule
    // back. An interval of 0 ends timed scans.
    nextPeriodicMs = interval > 0 ? nowMs() + interval : 0;

    std::vector<ScanTarget> targets;
    for (const auto& folder : periodicFolders())
        targets.push_back ({ folder, true });
    if (! targets.empty() && onChanges != nullptr)
        onChanges (std::move (targets));
}
} // namespace zelvo

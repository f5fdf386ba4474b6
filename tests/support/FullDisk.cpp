/*
 * Gives tests a folder whose writes run out of room, in one of two ways. For a small disk, the
 * constructor mounts a 4 MiB tmpfs (root only), fill writes a filler file until no byte fits, and
 * makeRoom deletes it; the destructor unmounts. For injected failure, a SQLite VFS wrapping the
 * default one is installed once per process. Files opened under the folder's path are marked
 * watched, and while the shared `failing` flag is set, their writes return SQLITE_FULL. The flag
 * and the prefix are process-wide, so two live instances share them.
 */
#include "support/FullDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/mount.h>
#include <vector>
#include <unistd.h>

namespace zelvo::test
{
namespace
{
// Mount option capping the tmpfs at 4 MiB.
constexpr const char* smallDiskSize = "size=4m";

//==============================================================================
// A file layer over SQLite's own that fails writes to files in one folder.
std::atomic<bool> failing { false };
// Guards failingPrefix, which shimOpen reads on whatever thread SQLite opens a file and which the
// constructor and destructor write.
std::mutex prefixLock;
// The watched folder's path with a trailing slash; when empty, no file is watched.
std::string failingPrefix;
// The default VFS found at install time; every shim call forwards to it.
sqlite3_vfs* realVfs = nullptr;
// A copy of realVfs with its entry points replaced; it must outlive its registration, hence static
// storage.
sqlite3_vfs shimVfs {};

// SQLite allocates szOsFile bytes per open file and passes them as sqlite3_file*; `base` comes
// first so that pointer can be cast to ShimFile.
struct ShimFile
{
    sqlite3_file base;
    sqlite3_file* real; // follows this struct in the same allocation
    // Decided once, at open, so later changes to failingPrefix do not affect a file that is
    // already open.
    bool watched;
};

sqlite3_file* realOf (sqlite3_file* f) { return reinterpret_cast<ShimFile*> (f)->real; }
// A write fails only when the file is watched and the flag is on; reads, truncates and syncs
// always pass through.
bool failsNow (sqlite3_file* f) { return reinterpret_cast<ShimFile*> (f)->watched && failing.load(); }

int shimClose (sqlite3_file* f) { return realOf (f)->pMethods->xClose (realOf (f)); }
int shimRead (sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf (f)->pMethods->xRead (realOf (f), b, n, o); }
int shimWrite (sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    return failsNow (f) ? SQLITE_FULL : realOf (f)->pMethods->xWrite (realOf (f), b, n, o);
}
int shimTruncate (sqlite3_file* f, sqlite3_int64 size) { return realOf (f)->pMethods->xTruncate (realOf (f), size); }
int shimSync (sqlite3_file* f, int flags) { return realOf (f)->pMethods->xSync (realOf (f), flags); }
int shimFileSize (sqlite3_file* f, sqlite3_int64* size) { return realOf (f)->pMethods->xFileSize (realOf (f), size); }
int shimLock (sqlite3_file* f, int l) { return realOf (f)->pMethods->xLock (realOf (f), l); }
int shimUnlock (sqlite3_file* f, int l) { return realOf (f)->pMethods->xUnlock (realOf (f), l); }
int shimCheckReservedLock (sqlite3_file* f, int* out) { return realOf (f)->pMethods->xCheckReservedLock (realOf (f), out); }
int shimFileControl (sqlite3_file* f, int op, void* arg) { return realOf (f)->pMethods->xFileControl (realOf (f), op, arg); }
int shimSectorSize (sqlite3_file* f) { return realOf (f)->pMethods->xSectorSize (realOf (f)); }
int shimDeviceCharacteristics (sqlite3_file* f) { return realOf (f)->pMethods->xDeviceCharacteristics (realOf (f)); }
int shimShmMap (sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return realOf (f)->pMethods->xShmMap (realOf (f), page, size, extend, out);
}
int shimShmLock (sqlite3_file* f, int offset, int n, int flags) { return realOf (f)->pMethods->xShmLock (realOf (f), offset, n, flags); }
void shimShmBarrier (sqlite3_file* f) { realOf (f)->pMethods->xShmBarrier (realOf (f)); }
int shimShmUnmap (sqlite3_file* f, int deleteFlag) { return realOf (f)->pMethods->xShmUnmap (realOf (f), deleteFlag); }
int shimFetch (sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return realOf (f)->pMethods->xFetch (realOf (f), o, n, out); }
int shimUnfetch (sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf (f)->pMethods->xUnfetch (realOf (f), o, p); }

// Version 3 also lists the shared-memory and memory-map methods, each forwarding to the real file.
const sqlite3_io_methods shimMethods {
    3, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
    shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics,
    shimShmMap, shimShmLock, shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch
};

int shimOpen (sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*> (file);
    // The real file occupies the bytes just past ShimFile, which installShim reserved by enlarging
    // szOsFile.
    shim->real = reinterpret_cast<sqlite3_file*> (shim + 1);
    {
        const std::lock_guard<std::mutex> guard (prefixLock);
        // Prefix match on the path: prefix /tmp/x/ watches /tmp/x/library.db and files beside it,
        // but not /tmp/xy/library.db.
        shim->watched = name != nullptr && ! failingPrefix.empty() && std::strncmp (name, failingPrefix.c_str(), failingPrefix.size()) == 0;
    }

    const int rc = realVfs->xOpen (realVfs, name, shim->real, flags, outFlags);
    // The real file's methods must be used as they are when there are none:
    // SQLite then does not close the file.
    file->pMethods = shim->real->pMethods != nullptr ? &shimMethods : nullptr;
    // Returns the real open's result unchanged, failures included.
    return rc;
}

int shimDelete (sqlite3_vfs*, const char* name, int syncDir) { return realVfs->xDelete (realVfs, name, syncDir); }
int shimAccess (sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs->xAccess (realVfs, name, flags, out); }
int shimFullPathname (sqlite3_vfs*, const char* name, int n, char* out) { return realVfs->xFullPathname (realVfs, name, n, out); }
void* shimDlOpen (sqlite3_vfs*, const char* name) { return realVfs->xDlOpen (realVfs, name); }
void shimDlError (sqlite3_vfs*, int n, char* out) { realVfs->xDlError (realVfs, n, out); }
void (*shimDlSym (sqlite3_vfs*, void* handle, const char* symbol)) (void) { return realVfs->xDlSym (realVfs, handle, symbol); }
void shimDlClose (sqlite3_vfs*, void* handle) { realVfs->xDlClose (realVfs, handle); }
int shimRandomness (sqlite3_vfs*, int n, char* out) { return realVfs->xRandomness (realVfs, n, out); }
int shimSleep (sqlite3_vfs*, int us) { return realVfs->xSleep (realVfs, us); }
int shimCurrentTime (sqlite3_vfs*, double* out) { return realVfs->xCurrentTime (realVfs, out); }
int shimGetLastError (sqlite3_vfs*, int n, char* out) { return realVfs->xGetLastError (realVfs, n, out); }
int shimCurrentTimeInt64 (sqlite3_vfs*, sqlite3_int64* out) { return realVfs->xCurrentTimeInt64 (realVfs, out); }

void installShim()
{
    static std::once_flag once;
    std::call_once (once, []
    {
        // A null name asks SQLite for the current default VFS.
        realVfs = sqlite3_vfs_find (nullptr);
        shimVfs = *realVfs;
        // Room for the shim header followed by the real VFS's own file structure.
        shimVfs.szOsFile = (int) sizeof (ShimFile) + realVfs->szOsFile;
        shimVfs.zName = "zelvo-test-full-disk";
        // Reset so the copied list link is not carried over; SQLite links the VFS in when
        // registering.
        shimVfs.pNext = nullptr;
        shimVfs.xOpen = shimOpen;
        shimVfs.xDelete = shimDelete;
        shimVfs.xAccess = shimAccess;
        shimVfs.xFullPathname = shimFullPathname;
        shimVfs.xDlOpen = shimDlOpen;
        shimVfs.xDlError = shimDlError;
        shimVfs.xDlSym = shimDlSym;
        shimVfs.xDlClose = shimDlClose;
        shimVfs.xRandomness = shimRandomness;
        shimVfs.xSleep = shimSleep;
        shimVfs.xCurrentTime = shimCurrentTime;
        shimVfs.xGetLastError = shimGetLastError;
        shimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
        // Made the default, so that every connection the program opens goes through it.
        sqlite3_vfs_register (&shimVfs, 1);
    });
}

//==============================================================================
juce::File fillerOf (const juce::File& folder)
{
    return folder.getChildFile ("filler.bin");
}
} // namespace

FullDisk::FullDisk (const juce::File& f, Way w) : folder (f), way (w)
{
    // Created in both ways; for the small disk it becomes the mount point.
    folder.createDirectory();

    if (way == Way::injectedFailure)
    {
        installShim();
        const std::lock_guard<std::mutex> guard (prefixLock);
        // Files opened from now on under this folder are watched; the trailing slash keeps out
        // sibling folders whose names merely start the same.
        failingPrefix = folder.getFullPathName().toStdString() + "/";
        ready = true;
        return;
    }

    // Mounting needs root; without it `ready` stays false and a test can skip.
    if (::geteuid() != 0)
        return;
    // Mounted over the folder, hiding anything already in it until unmounted.
    mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, smallDiskSize) == 0;
    ready = mounted;
}

FullDisk::~FullDisk()
{
    // Deletes the filler and clears the flag before the mount goes away.
    makeRoom();
    if (way == Way::injectedFailure)
    {
        const std::lock_guard<std::mutex> guard (prefixLock);
        // New files are no longer watched; files still open stay watched but write normally
        // because `failing` is now false.
        failingPrefix.clear();
    }
    // MNT_DETACH detaches at once even while files under the mount are open; the unmount completes
    // when they close.
    if (mounted)
        ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
}

void FullDisk::fill()
{
    if (way == Way::injectedFailure)
    {
        // Process-wide: every watched file fails from here on, whichever FullDisk opened it.
        failing.store (true);
        return;
    }

    // Up to the last byte: a write of any size then finds no room.
    const auto fd = ::open (fillerOf (folder).getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // If the filler cannot be opened, the disk is left unfilled and nothing is reported.
    if (fd < 0)
        return;
    std::vector<char> chunk (65536, 'x');
    // Each size is written until a write falls short or fails, then halved: 65536, 32768 and so on
    // down to 1, so not even one byte is left free.
    for (size_t size = chunk.size(); size > 0; size /= 2)
        while (::write (fd, chunk.data(), size) == (ssize_t) size)
        {
        }
    ::close (fd);
}

void FullDisk::makeRoom()
{
    // Works the same in both ways: the flag is cleared, and deleting a filler that does not exist
    // does nothing.
    failing.store (false);
    fillerOf (folder).deleteFile();
}

const char* FullDisk::nameOf (Way w)
{
    // Any value other than smallDisk is named InjectedFailure.
    return w == Way::smallDisk ? "SmallDisk" : "InjectedFailure";
}
} // namespace zelvo::test

#pragma once

#include "library/SongsTable.h"
#include "metadata/ScanReport.h"

#include <functional>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelvo
{
struct FolderFiles;
struct WalkedFile;

/** One pass of the library scanner over every library folder, with the
    working data that lives only as long as the pass. Runs on the scanner's
    thread; reports through the progress record under its lock. */
class LibraryScan
{
public:
    LibraryScan (Database& database, juce::CriticalSection& progressLock, ScanProgress& progress,
                 std::function<bool()> shouldStop, std::function<void (ScanReport)> onBatchCommitted);

    /** The whole pass; returns what its last commit changed (not yet reported). */
    ScanReport run();

    /** The key paths are matched by: ASCII letters folded to lower case,
        exactly as the NOCASE collation of the path columns compares them. */
    static std::string pathKey (const std::string& path);

private:
    struct KnownSong
    {
        juce::int64 id = 0;
        juce::int64 fileMtime = 0;
        juce::int64 fileSize = 0;
        bool seen = false;
        ArtworkSource artwork = ArtworkSource::none;
    };

    struct LibraryFolder
    {
        juce::int64 id = 0;
        juce::String path;
    };

    void loadKnownSongs();
    void loadExcludedPaths();
    void loadFolders();
    void scanFolder (const LibraryFolder& folder);
    void keepSongsBelow (const juce::String& folderPath);
    void handleFile (const LibraryFolder& folder, const WalkedFile& file, const FolderFiles& folderFiles);
    void checkFolderImage (KnownSong& song, const WalkedFile& file, const FolderFiles& folderFiles);
    void readAndStore (const LibraryFolder& folder, const WalkedFile& file, const FolderFiles& folderFiles, bool known);
    void commitBatch();
    bool folderHasImage (const WalkedFile& file, const FolderFiles& folderFiles);
    void removeUnseen();

    template <typename Change>
    void updateProgress (Change&& change)
    {
        const juce::ScopedLock lock (progressLock);
        change (progress);
    }

    Database& db;
    juce::CriticalSection& progressLock;
    ScanProgress& progress;
    const std::function<bool()> shouldStop;
    const std::function<void (ScanReport)> onBatchCommitted;

    std::unordered_map<std::string, KnownSong> knownSongs;
    std::unordered_set<std::string> excludedPaths;
    std::vector<LibraryFolder> folders;
    std::unordered_map<std::string, bool> folderImages; // folder key -> holds a cover image
    int pendingWrites = 0;
    ScanReport batch; // what the open transaction has changed

    SongsTable songRows;
};
} // namespace zelvo

#pragma once

#include "library/Statement.h"
#include "metadata/LibraryScanner.h"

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
                 std::function<bool()> shouldStop, std::function<void()> onBatchCommitted);

    void run();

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
        int hasArtwork = 0;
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
    const std::function<void()> onBatchCommitted;

    std::unordered_map<std::string, KnownSong> knownSongs;
    std::unordered_set<std::string> excludedPaths;
    std::vector<LibraryFolder> folders;
    std::unordered_map<std::string, bool> folderImages; // folder key -> holds a cover image
    int pendingWrites = 0;

    Statement upsert;
    Statement setArtwork;
};
} // namespace zelvo

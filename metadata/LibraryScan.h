#pragma once

#include "library/SongsTable.h"
#include "metadata/ScanReport.h"
#include "metadata/ScanTarget.h"
#include "metadata/Tags.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelvo
{
struct FolderFiles;
struct WalkedFile;
struct WalkProblems;

/** One pass of the library scanner over every library folder, with the
    working data that lives only as long as the pass. Runs on the scanner's
    thread; reports through the progress record under its lock.

    Files are read outside any transaction; what a batch found is then
    written in one short transaction, so that the interface's own writes
    never wait on a slow drive. A folder that cannot be read, or a library
    folder that is empty although songs were found there before (a drive
    that is not mounted), is away: nothing under it is removed.

    A new file whose content has the key of a song whose file vanished in the
    same pass is that song moved: the row follows the file and keeps its id,
    and with it everything the user made of the song. A copy leaves the
    original where it was, so the copy is a song of its own.

    Given targets, the pass looks only at those folders: songs elsewhere are
    neither removed nor taken as moved. */
class LibraryScan
{
public:
    LibraryScan (Database& database, juce::CriticalSection& progressLock, ScanProgress& progress,
                 std::function<bool()> shouldStop, std::function<void (ScanReport)> onBatchCommitted,
                 std::vector<ScanTarget> targets = {});

    /** Files for which this says true are passed over (files being
        written); a known song among them keeps its row. */
    void passOver (std::function<bool (const std::string& path)> isBusy) { isBeingWritten = std::move (isBusy); }

    /** The whole pass; returns what its last commit changed (not yet reported). */
    ScanReport run();

    static constexpr int batchSize = 250;

private:
    struct KnownSong
    {
        juce::int64 id = 0;
        juce::int64 fileMtime = 0;
        juce::int64 fileSize = 0;
        bool seen = false;
        ArtworkSource artwork = ArtworkSource::none;
        bool hasAudioKey = false;
    };

    struct LibraryFolder
    {
        juce::int64 id = 0;
        juce::String path;
    };

    /** A write found by reading files, waiting for its batch's transaction. */
    struct PendingWrite
    {
        enum class Kind
        {
            tags,     // a new or changed file, read
            move,     // a known song's file, read at its new path
            artwork,  // only the artwork source of a known song changes
            audioKey  // only the audio key of a known song is noted
        };
        Kind kind = Kind::tags;
        bool known = false;
        juce::int64 id = 0;    // known songs
        juce::int64 folderId = 0;
        SongsTable::FileFacts facts;
        SongTags tags;
    };

    void loadKnownSongs();
    void loadExcludedPaths();
    void loadFolders();
    bool inScope (const std::string& path) const;
    void scanFolder (const LibraryFolder& folder, const ScanTarget& target);
    void scanTargets();
    bool holdsKnownSongs (const juce::String& folderPath) const;
    void markAway (const juce::String& path, bool isLibraryFolder);
    void noteWalkProblems (const WalkProblems& problems, const juce::String& libraryFolder);
    void handleFile (const LibraryFolder& folder, const WalkedFile& file, const FolderFiles& folderFiles);
    void checkFolderImage (KnownSong& song, const WalkedFile& file, const FolderFiles& folderFiles);
    void noteAudioKey (KnownSong& song, const WalkedFile& file);
    /** Pairs the new files that look like vanished songs with those songs. */
    void resolveMoves();
    KnownSong* vanishedSongWithKey (const juce::String& key);
    void readFile (const LibraryFolder& folder, const WalkedFile& file, const FolderFiles& folderFiles, bool known);
    bool folderHasImage (const WalkedFile& file, const FolderFiles& folderFiles);
    /** Stores what the batch found; with report, tells the message thread at once. */
    void writePending (bool report);
    bool applyWrite (PendingWrite& write);
    void reportBatch();
    void removeUnseen();

    /** Runs the writes in one immediate transaction and notes how long it held the write lock. */
    template <typename Writes>
    bool inTransaction (Writes&& writes);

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

    // Keyed by the path's bytes: paths compare exactly, as the file system
    // and the path columns compare them.
    std::unordered_map<std::string, KnownSong> knownSongs;
    std::unordered_set<std::string> excludedPaths;
    std::vector<LibraryFolder> folders;
    const std::vector<ScanTarget> targets; // empty: every library folder
    std::function<bool (const std::string&)> isBeingWritten;
    std::unordered_multimap<std::string, std::string> pathsByKey; // audio key -> known songs that may vanish
    std::vector<PendingWrite> mayBeMoves; // new files with the key of a known song
    std::unordered_map<std::string, bool> folderImages; // folder path -> holds a cover image
    std::vector<PendingWrite> pending;
    ScanReport batch; // what has been committed since the last report

    SongsTable songRows;
};
} // namespace zelvo

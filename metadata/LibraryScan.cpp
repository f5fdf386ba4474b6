/*
 * Runs one pass of a library scan against the database. It loads known songs, excluded paths and
 * library folders, then walks either every library folder or just the given targets, queueing a
 * write for each file that is new or changed, or whose artwork source or audio key needs setting.
 * Queued writes go to the database in transactions once batchSize accumulate, and each committed
 * batch goes to onBatchCommitted. New files whose audio key matches an unseen song wait in
 * mayBeMoves until the walk ends; then resolveMoves() turns those whose old file is gone into
 * moves, and songs never seen are removed.
 */
#include "metadata/LibraryScan.h"

#include "core/Log.h"
#include "library/Database.h"
#include "library/ExcludedSongsTable.h"
#include "library/FoldersTable.h"
#include "library/Transaction.h"
#include "metadata/ArtworkCache.h"
#include "metadata/AudioKey.h"
#include "metadata/FileWalk.h"

#include <algorithm>
#include <utility>

namespace zelvo
{
namespace
{
// Gives "/music/" for both "/music" and "/music/", so prefix tests do not match "/musical"; an
// empty path gives "/".
std::string folderPrefix (const juce::String& folderPath)
{
    auto prefix = folderPath.toStdString();
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    return prefix;
}

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** A name that is not UTF-8, readable in a log line: other bytes as \xNN. */
juce::String escapedName (const std::string& bytes)
{
    // ASCII bytes pass as they are and every other byte becomes two hex digits, so a Latin-1 "é"
    // shows as \xe9.
    juce::String text;
    for (const auto c : bytes)
    {
        const auto byte = (unsigned char) c;
        if (byte < 0x80)
            text << juce::String::charToString ((juce::juce_wchar) byte);
        else
            text << "\\x" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2);
    }
    return text;
}
} // namespace

LibraryScan::LibraryScan (Database& database, juce::CriticalSection& lock, ScanProgress& record,
                          std::function<bool()> stop, std::function<void (ScanReport)> batchCommitted,
                          std::vector<ScanTarget> folderTargets)
    : db (database),
      progressLock (lock),
      progress (record),
      shouldStop (std::move (stop)),
      onBatchCommitted (std::move (batchCommitted)),
      targets (mergedTargets (std::move (folderTargets))),
      songRows (database)
{
}

ScanReport LibraryScan::run()
{
    // Reset first so counts from an earlier pass do not carry over.
    updateProgress ([] (ScanProgress& p) { p = ScanProgress(); });

    // Known songs must be in place before the walk marks them seen, and folders before
    // scanTargets() looks for owners.
    loadKnownSongs();
    loadExcludedPaths();
    loadFolders();

    // No targets means a full pass over every library folder, each walked recursively from its
    // root.
    if (targets.empty())
    {
        for (const auto& folder : folders)
        {
            if (shouldStop())
                break;
            scanFolder (folder, { folder.path, true });
        }
    }
    else
    {
        scanTargets();
    }
    // The last queued writes are not reported; they stay in batch for run() to return.
    writePending (false);

    // A scan cut short has not seen every file, so it cannot tell which are
    // gone, nor which new ones are songs that moved; those wait for the next.
    if (! shouldStop())
    {
        // resolveMoves() queues writes of its own, hence a second writePending(); removal comes
        // after, because matched moves mark their old songs seen.
        resolveMoves();
        writePending (false);
        removeUnseen();
    }

    // Returns what was written or removed since the last reported batch and leaves batch empty.
    return std::exchange (batch, {});
}

void LibraryScan::loadKnownSongs()
{
    songRows.forEachStoredFile ([this] (const SongsTable::StoredFile& stored)
    {
        KnownSong song;
        song.id = stored.id;
        song.fileMtime = stored.fileMtime;
        song.fileSize = stored.fileSize;
        auto path = stored.path.toStdString();
        // Songs added on their own are never removed, nor those that this
        // pass does not look at.
        song.seen = stored.addedOnItsOwn || ! inScope (path);
        song.artwork = stored.artwork;
        song.hasAudioKey = stored.audioKey.isNotEmpty();
        // Only songs that can vanish in this pass are indexed by key, so a move can only be
        // matched to one of them; one key may name several paths.
        if (! song.seen && song.hasAudioKey)
            pathsByKey.emplace (stored.audioKey.toStdString(), path);
        knownSongs[std::move (path)] = song;
    });
}

bool LibraryScan::inScope (const std::string& path) const
{
    // With no targets every song is in scope. A recursive target takes songs anywhere below it, a
    // plain one only those directly in it: /a/b/song.flac is in plain target /a/b but not /a.
    if (targets.empty())
        return true;

    const auto text = fromUtf8 (path);
    const auto folder = text.upToLastOccurrenceOf ("/", false, false);
    return std::any_of (targets.begin(), targets.end(), [&] (const ScanTarget& target)
    {
        return target.recursive ? isInOrBelow (text, target.folder) : folder == target.folder;
    });
}

void LibraryScan::loadExcludedPaths()
{
    ExcludedSongsTable (db).forEachPath ([this] (const juce::String& path)
    {
        excludedPaths.insert (path.toStdString());
    });
}

void LibraryScan::loadFolders()
{
    for (auto& folder : FoldersTable (db).all())
        folders.push_back ({ folder.id, std::move (folder.path) });
}

//==============================================================================
void LibraryScan::scanTargets()
{
    for (const auto& target : targets)
    {
        if (shouldStop())
            return;

        // The library folder that holds the target: the innermost, should one lie in another.
        const LibraryFolder* owner = nullptr;
        // Example: with library folders /m and /m/jazz, target /m/jazz/x is scanned as part of
        // /m/jazz, the longer path. A target under no library folder is passed over.
        for (const auto& folder : folders)
            if (isInOrBelow (target.folder, folder.path) && (owner == nullptr || folder.path.length() > owner->path.length()))
                owner = &folder;

        if (owner != nullptr)
            scanFolder (*owner, target);
    }
}

void LibraryScan::scanFolder (const LibraryFolder& folder, const ScanTarget& target)
{
    updateProgress ([&] (ScanProgress& p) { p.currentFolder = folder.path; });

    // A stored path that is not absolute gives an empty File, which counts as not usable.
    const juce::File root (juce::File::isAbsolutePath (folder.path) ? folder.path : juce::String());
    const bool usable = root != juce::File() && root.isDirectory();

    // A disconnected drive, or the empty mount point of one that is not
    // mounted: its songs stay until it is back.
    if (! usable || (isEmptyFolder (root) && holdsKnownSongs (folder.path)))
    {
        markAway (folder.path, true);
        return;
    }

    // A folder inside that is no longer there was deleted or moved away:
    // its songs are gone, unless they turn up elsewhere in this pass.
    const juce::File start (target.folder);
    if (start != root && ! start.isDirectory())
        return;

    WalkProblems problems;
    // Returning false ends the walk once a stop is asked for.
    walkFiles (start, [&] (const WalkedFile& file, const FolderFiles& folderFiles)
               {
                   if (shouldStop())
                       return false;
                   handleFile (folder, file, folderFiles);
                   return true;
               },
               problems, target.recursive);
    // Folders and files that could not be read keep their songs through markAway().
    noteWalkProblems (problems, folder.path);
}

bool LibraryScan::holdsKnownSongs (const juce::String& folderPath) const
{
    const auto prefix = folderPrefix (folderPath);
    for (const auto& [key, song] : knownSongs)
        if (key.compare (0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

void LibraryScan::markAway (const juce::String& path, bool isLibraryFolder)
{
    // The path itself may be a file that could not be looked at, or a folder.
    const auto exact = path.toStdString();
    const auto prefix = folderPrefix (path);
    int kept = 0;
    for (auto& [key, song] : knownSongs)
    {
        // The exact match covers an unreadable file and the prefix everything below a folder. kept
        // counts only songs not yet seen, so songs already seen are not counted again.
        if (key == exact || key.compare (0, prefix.size(), prefix) == 0)
        {
            kept += song.seen ? 0 : 1;
            song.seen = true;
        }
    }

    updateProgress ([&] (ScanProgress& p) { p.awayFolders.add (path); });

    // Library folders are the user's own settings; the paths below them name songs.
    if (isLibraryFolder)
        Log::warning ("scanner", "Library folder away (not there, not mounted or not readable), its "
                                     + juce::String (kept) + " songs kept: " + path);
    else
        Log::debug ("scanner", "Not readable, " + juce::String (kept) + " songs kept: " + path);
}

void LibraryScan::noteWalkProblems (const WalkProblems& problems, const juce::String& libraryFolder)
{
    const juce::File root (libraryFolder);
    for (const auto& path : problems.unreadable)
    {
        const auto away = fromUtf8 (path);
        // Only the library folder's own root is logged as a warning; deeper paths go to debug.
        markAway (away, juce::File (away) == root);
    }

    for (const auto& name : problems.badNames)
        Log::debug ("scanner", "Skipped, name not valid UTF-8: " + escapedName (name));

    if (! problems.badNames.empty())
        updateProgress ([&] (ScanProgress& p) { p.badNames += (int) problems.badNames.size(); });
}

//==============================================================================
void LibraryScan::handleFile (const LibraryFolder& folder, const WalkedFile& file, const FolderFiles& folderFiles)
{
    // Unsupported and excluded files are left before they are counted as found.
    if (! isSupportedAudioFile (juce::File (fromUtf8 (file.path))))
        return;

    if (excludedPaths.count (file.path) > 0)
        return;

    // A file still being written is not read, but its known song is marked seen so it is not
    // removed; a new file waits for a later scan.
    if (isBeingWritten != nullptr && isBeingWritten (file.path))
    {
        if (auto known = knownSongs.find (file.path); known != knownSongs.end())
            known->second.seen = true;
        return;
    }

    updateProgress ([] (ScanProgress& p) { ++p.found; });

    const auto known = knownSongs.find (file.path);
    if (known != knownSongs.end())
    {
        known->second.seen = true;
        // Same mtime and size: tags are not read again, and only the artwork source and a missing
        // key are checked. Any difference rereads the file as a known song.
        if (known->second.fileMtime == file.modifiedMs && known->second.fileSize == file.size)
        {
            checkFolderImage (known->second, file, folderFiles);
            noteAudioKey (known->second, file);
        }
        else
            readFile (folder, file, folderFiles, true);
    }
    else
    {
        readFile (folder, file, folderFiles, false);
    }

    updateProgress ([] (ScanProgress& p) { ++p.processed; });

    // Flushes every batchSize files so a long scan commits, and reports, as it goes.
    if ((int) pending.size() >= batchSize)
        writePending (true);
}

void LibraryScan::checkFolderImage (KnownSong& song, const WalkedFile& file, const FolderFiles& folderFiles)
{
    // Embedded artwork is never replaced; only none and folderImage switch as images appear or go.
    if (song.artwork == ArtworkSource::embedded)
        return;

    const auto wanted = folderHasImage (file, folderFiles) ? ArtworkSource::folderImage : ArtworkSource::none;
    if (wanted == song.artwork)
        return;

    PendingWrite write;
    write.kind = PendingWrite::Kind::artwork;
    write.known = true;
    write.id = song.id;
    write.facts.artwork = wanted;
    pending.push_back (std::move (write));
    song.artwork = wanted;
}

void LibraryScan::noteAudioKey (KnownSong& song, const WalkedFile& file)
{
    // Rows stored before keys were kept get theirs once, so that their files
    // are recognised when they move.
    if (song.hasAudioKey)
        return;

    PendingWrite write;
    write.kind = PendingWrite::Kind::audioKey;
    write.known = true;
    write.id = song.id;
    write.facts.audioKey = audioKeyOf (juce::File (fromUtf8 (file.path)), file.size);
    // No key could be made: nothing is queued, and hasAudioKey stays false so the next pass tries
    // again.
    if (write.facts.audioKey.isEmpty())
        return;
    pending.push_back (std::move (write));
    song.hasAudioKey = true;
}

void LibraryScan::readFile (const LibraryFolder& folder, const WalkedFile& file, const FolderFiles& folderFiles,
                            bool known)
{
    const auto path = fromUtf8 (file.path);
    const juce::File songFile (path);

    PendingWrite write;
    // A known song was already marked seen by handleFile(), so failing here leaves its row as it
    // was.
    if (! readTags (songFile, write.tags))
    {
        // Not music after all, or unreadable: a known song keeps its row.
        Log::debug ("scanner", "Tags could not be read: " + path);
        updateProgress ([] (ScanProgress& p) { ++p.unreadable; });
        return;
    }

    // Untitled songs take the file name: "01 Intro.flac" becomes "01 Intro".
    if (write.tags.title.isEmpty())
        write.tags.title = songFile.getFileNameWithoutExtension();

    write.kind = PendingWrite::Kind::tags;
    write.known = known;
    write.folderId = folder.id;
    write.facts.path = path;
    write.facts.fileSize = file.size;
    write.facts.fileMtime = file.modifiedMs;
    // Embedded pictures win; otherwise the folder image if one would be chosen, else none.
    write.facts.artwork = write.tags.hasPicture
                              ? ArtworkSource::embedded
                              : (folderHasImage (file, folderFiles) ? ArtworkSource::folderImage : ArtworkSource::none);
    write.facts.audioKey = audioKeyOf (songFile, file.size);

    // Whether this is a song that moved is known only once the pass has
    // seen whether the file it looks like is still there.
    if (! known && write.facts.audioKey.isNotEmpty() && pathsByKey.count (write.facts.audioKey.toStdString()) > 0)
        mayBeMoves.push_back (std::move (write));
    else
        pending.push_back (std::move (write));
}

LibraryScan::KnownSong* LibraryScan::vanishedSongWithKey (const juce::String& key)
{
    const auto [first, last] = pathsByKey.equal_range (key.toStdString());
    for (auto candidate = first; candidate != last; ++candidate)
    {
        auto song = knownSongs.find (candidate->second);
        // The walk may have missed a file that is still there (its folder
        // changed under it): a song is taken as moved only if its file is gone.
        if (song != knownSongs.end() && ! song->second.seen
            && ! juce::File (fromUtf8 (candidate->second)).exists())
            return &song->second;
    }
    return nullptr;
}

void LibraryScan::resolveMoves()
{
    // A move keeps the old row's id with the new file's facts and tags. A matched song is marked
    // seen, so two new copies of one file give one move and one added song.
    for (auto& write : mayBeMoves)
    {
        if (auto* song = vanishedSongWithKey (write.facts.audioKey))
        {
            song->seen = true;
            write.kind = PendingWrite::Kind::move;
            write.known = true;
            write.id = song->id;
        }
        pending.push_back (std::move (write));
        if ((int) pending.size() >= batchSize)
            writePending (true);
    }
    mayBeMoves.clear();
}

bool LibraryScan::folderHasImage (const WalkedFile& file, const FolderFiles& folderFiles)
{
    // Cached per folder for the pass, so each folder's names are checked once however many songs
    // it holds.
    if (const auto found = folderImages.find (file.folder); found != folderImages.end())
        return found->second;

    const bool hasImage = ArtworkCache::chooseFolderImage (folderFiles.names).isNotEmpty();
    folderImages.emplace (file.folder, hasImage);
    return hasImage;
}

//==============================================================================
template <typename Writes>
bool LibraryScan::inTransaction (Writes&& writes)
{
    // If begin() fails nothing is written and false is returned.
    Transaction transaction (db);
    if (! transaction.begin())
        return false;

    // Times the writes and the commit together; the longest time across the pass is kept.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    writes();
    const bool committed = transaction.commit();
    const auto held = juce::Time::getMillisecondCounterHiRes() - start;
    updateProgress ([held] (ScanProgress& p) { p.longestWriteLockMs = std::max (p.longestWriteLockMs, held); });
    return committed;
}

void LibraryScan::writePending (bool report)
{
    if (pending.empty())
        return;

    ScanReport written;
    int added = 0, updated = 0, moved = 0, failed = 0;
    // Taken before the writes, so a failed commit can count the whole batch as lost.
    const auto count = (int) pending.size();
    const bool committed = inTransaction ([&]
    {
        for (auto& write : pending)
        {
            if (! applyWrite (write))
            {
                ++failed; // lost until the next scan; not counted as a change that did not happen
                continue;
            }

            // For added songs write.id is the new row, set by applyWrite().
            written.written.push_back (write.id);
            if (write.kind == PendingWrite::Kind::move)
                ++moved;
            else if (write.kind == PendingWrite::Kind::tags)
                ++(write.known ? updated : added);
        }
    });
    pending.clear();

    // A failed commit counts every write as not stored, including those applyWrite() had done, and
    // none are reported.
    if (! committed)
    {
        // Said in the scan's report too: the library is not up to date.
        updateProgress ([count] (ScanProgress& p) { p.notStored += count; });
        Log::warning ("scanner", "A batch of the scan could not be stored; the next scan tries again");
        return;
    }

    updateProgress ([&] (ScanProgress& p) { p.added += added; p.updated += updated; p.moved += moved; p.notStored += failed; });
    // Ids join batch, which reportBatch() hands on and empties; unreported, they stay for run() to
    // return.
    batch.written.insert (batch.written.end(), written.written.begin(), written.written.end());
    if (report)
        reportBatch();
}

bool LibraryScan::applyWrite (PendingWrite& write)
{
    switch (write.kind)
    {
        case PendingWrite::Kind::artwork:
            return songRows.setArtworkSource (write.id, write.facts.artwork);
        case PendingWrite::Kind::audioKey:
            return songRows.setAudioKey (write.id, write.facts.audioKey);
        case PendingWrite::Kind::move:
            return songRows.moveScanned (write.id, write.facts, write.folderId, write.tags);
        case PendingWrite::Kind::tags:
            break;
    }

    // A zero id is how storeScanned() reports failure.
    write.id = songRows.storeScanned (write.facts, write.folderId, write.tags);
    return write.id != 0;
}

void LibraryScan::reportBatch()
{
    // The very last commit is reported by the scanner itself, as the end of the scan.
    if (onBatchCommitted != nullptr && (! batch.written.empty() || ! batch.removed.empty()))
        onBatchCommitted (std::exchange (batch, {}));
}

void LibraryScan::removeUnseen()
{
    std::vector<juce::int64> gone;
    for (const auto& [key, song] : knownSongs)
        if (! song.seen)
            gone.push_back (song.id);

    // Removals go in chunks of batchSize: with 250 gone and a batchSize of 100, the chunks would
    // be 0-100, 100-200 and 200-250.
    for (size_t start = 0; start < gone.size(); start += (size_t) batchSize)
    {
        const auto end = std::min (gone.size(), start + (size_t) batchSize);
        std::vector<juce::int64> removed;
        const bool committed = inTransaction ([&]
        {
            for (auto i = start; i < end; ++i)
                if (songRows.remove (gone[i]))
                    removed.push_back (gone[i]);
        });
        // A failed chunk counts all its songs as not stored and the loop moves on.
        if (! committed)
        {
            updateProgress ([&] (ScanProgress& p) { p.notStored += (int) (end - start); });
            continue;
        }

        updateProgress ([&] (ScanProgress& p)
        {
            p.removed += (int) removed.size();
            // Songs that remove() refused are counted as not stored.
            p.notStored += (int) (end - start - removed.size());
        });
        batch.removed.insert (batch.removed.end(), removed.begin(), removed.end());
        // Every chunk but the last is reported here; the last stays in batch for run() to return.
        if (end < gone.size())
            reportBatch();
    }
}
} // namespace zelvo

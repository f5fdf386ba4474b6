#include "metadata/LibraryScan.h"

#include "library/Database.h"
#include "library/Log.h"
#include "library/Transaction.h"
#include "metadata/ArtworkCache.h"
#include "metadata/FileWalk.h"
#include "metadata/Tags.h"

#include <utility>

namespace zelvo
{
namespace
{
constexpr int batchSize = 250;

std::string folderPrefix (const juce::String& folderPath)
{
    auto key = LibraryScan::pathKey (folderPath.toStdString());
    if (key.empty() || key.back() != '/')
        key += '/';
    return key;
}
} // namespace

LibraryScan::LibraryScan (Database& database, juce::CriticalSection& lock, ScanProgress& record,
                          std::function<bool()> stop, std::function<void (ScanReport)> batchCommitted)
    : db (database),
      progressLock (lock),
      progress (record),
      shouldStop (std::move (stop)),
      onBatchCommitted (std::move (batchCommitted)),
      songRows (database)
{
}

std::string LibraryScan::pathKey (const std::string& path)
{
    auto key = path;
    for (auto& c : key)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return key;
}

ScanReport LibraryScan::run()
{
    updateProgress ([] (ScanProgress& p) { p = ScanProgress(); });

    loadKnownSongs();
    loadExcludedPaths();
    loadFolders();

    Transaction transaction (db);
    transaction.begin();

    for (const auto& folder : folders)
    {
        if (shouldStop())
            break;
        scanFolder (folder);
    }

    // A scan cut short has not seen every file, so it cannot tell which are gone.
    if (! shouldStop())
        removeUnseen();

    if (! transaction.commit())
        batch = {}; // nothing of it was stored
    return std::move (batch);
}

void LibraryScan::loadKnownSongs()
{
    songRows.forEachStoredFile ([this] (const SongsTable::StoredFile& stored)
    {
        KnownSong song;
        song.id = stored.id;
        song.fileMtime = stored.fileMtime;
        song.fileSize = stored.fileSize;
        song.seen = stored.addedOnItsOwn; // songs added on their own are never removed
        song.artwork = stored.artwork;
        knownSongs[pathKey (stored.path.toStdString())] = song;
    });
}

void LibraryScan::loadExcludedPaths()
{
    Statement query (db, "SELECT path FROM excluded_songs");
    while (query.step())
        excludedPaths.insert (pathKey (query.columnText (0).toStdString()));
}

void LibraryScan::loadFolders()
{
    Statement query (db, "SELECT id, path FROM folders");
    while (query.step())
        folders.push_back ({ query.columnInt (0), query.columnText (1) });
}

void LibraryScan::scanFolder (const LibraryFolder& folder)
{
    updateProgress ([&] (ScanProgress& p) { p.currentFolder = folder.path; });

    const bool usable = juce::File::isAbsolutePath (folder.path) && juce::File (folder.path).isDirectory();
    if (! usable)
    {
        // A disconnected drive or a folder away for the moment: its songs stay.
        keepSongsBelow (folder.path);
        return;
    }

    walkFiles (juce::File (folder.path), [&] (const WalkedFile& file, const FolderFiles& folderFiles)
               {
                   if (shouldStop())
                       return false;
                   handleFile (folder, file, folderFiles);
                   return true;
               });
}

void LibraryScan::keepSongsBelow (const juce::String& folderPath)
{
    const auto prefix = folderPrefix (folderPath);
    for (auto& [key, song] : knownSongs)
        if (key.compare (0, prefix.size(), prefix) == 0)
            song.seen = true;
}

void LibraryScan::handleFile (const LibraryFolder& folder, const WalkedFile& file, const FolderFiles& folderFiles)
{
    if (! isSupportedAudioFile (juce::File (juce::String::fromUTF8 (file.path.data(), (int) file.path.size()))))
        return;

    const auto key = pathKey (file.path);
    if (excludedPaths.count (key) > 0)
        return;

    updateProgress ([] (ScanProgress& p) { ++p.found; });

    const auto known = knownSongs.find (key);
    if (known != knownSongs.end())
    {
        known->second.seen = true;
        if (known->second.fileMtime == file.modifiedMs && known->second.fileSize == file.size)
            checkFolderImage (known->second, file, folderFiles);
        else
            readAndStore (folder, file, folderFiles, true);
    }
    else
    {
        readAndStore (folder, file, folderFiles, false);
    }

    updateProgress ([] (ScanProgress& p) { ++p.processed; });

    if (pendingWrites >= batchSize)
        commitBatch();
}

void LibraryScan::commitBatch()
{
    const bool stored = db.exec ("COMMIT");
    db.exec ("BEGIN IMMEDIATE");
    pendingWrites = 0;
    auto report = std::exchange (batch, {});
    if (stored)
        onBatchCommitted (std::move (report));
}

void LibraryScan::checkFolderImage (KnownSong& song, const WalkedFile& file, const FolderFiles& folderFiles)
{
    if (song.artwork == ArtworkSource::embedded)
        return;

    const auto wanted = folderHasImage (file, folderFiles) ? ArtworkSource::folderImage : ArtworkSource::none;
    if (wanted == song.artwork)
        return;

    if (songRows.setArtworkSource (song.id, wanted))
    {
        song.artwork = wanted;
        batch.written.push_back (song.id);
        ++pendingWrites;
    }
}

void LibraryScan::readAndStore (const LibraryFolder& folder, const WalkedFile& file, const FolderFiles& folderFiles,
                                bool known)
{
    const auto path = juce::String::fromUTF8 (file.path.data(), (int) file.path.size());
    const juce::File songFile (path);

    SongTags tags;
    if (! readTags (songFile, tags))
    {
        // Not music after all, or unreadable: a known song keeps its row.
        Log::debug ("scanner", "Tags could not be read: " + path);
        updateProgress ([] (ScanProgress& p) { ++p.unreadable; });
        return;
    }

    if (tags.title.isEmpty())
        tags.title = songFile.getFileNameWithoutExtension();

    SongsTable::FileFacts facts;
    facts.path = path;
    facts.fileSize = file.size;
    facts.fileMtime = file.modifiedMs;
    facts.artwork = tags.hasPicture ? ArtworkSource::embedded
                                    : (folderHasImage (file, folderFiles) ? ArtworkSource::folderImage : ArtworkSource::none);

    const auto id = songRows.storeScanned (facts, folder.id, tags);
    if (id == 0)
        return; // lost until the next scan; not counted as a change that did not happen

    batch.written.push_back (id);
    ++pendingWrites;
    updateProgress ([known] (ScanProgress& p) { ++(known ? p.updated : p.added); });
}

bool LibraryScan::folderHasImage (const WalkedFile& file, const FolderFiles& folderFiles)
{
    const auto key = pathKey (file.folder);
    if (const auto found = folderImages.find (key); found != folderImages.end())
        return found->second;

    const bool hasImage = ArtworkCache::chooseFolderImage (folderFiles.names).isNotEmpty();
    folderImages.emplace (key, hasImage);
    return hasImage;
}

void LibraryScan::removeUnseen()
{
    for (const auto& [key, song] : knownSongs)
    {
        if (song.seen || ! songRows.remove (song.id))
            continue;

        batch.removed.push_back (song.id);
        updateProgress ([] (ScanProgress& p) { ++p.removed; });
    }
}
} // namespace zelvo

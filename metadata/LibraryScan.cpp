#include "metadata/LibraryScan.h"

#include "library/Database.h"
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

const char* const upsertSql =
    "INSERT INTO songs (path, folder_id, title, artist, album_artist, album, genre, composer, year, track_no, "
    "disc_no, duration, sample_rate, bitrate, channels, file_size, file_mtime, has_artwork, added_at) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
    "ON CONFLICT(path) DO UPDATE SET folder_id = excluded.folder_id, title = excluded.title, "
    "artist = excluded.artist, album_artist = excluded.album_artist, album = excluded.album, "
    "genre = excluded.genre, composer = excluded.composer, year = excluded.year, track_no = excluded.track_no, "
    "disc_no = excluded.disc_no, duration = excluded.duration, sample_rate = excluded.sample_rate, "
    "bitrate = excluded.bitrate, channels = excluded.channels, file_size = excluded.file_size, "
    "file_mtime = excluded.file_mtime, has_artwork = excluded.has_artwork";

// has_artwork values
constexpr int noArtwork = 0;
constexpr int embeddedArtwork = 1;
constexpr int folderArtwork = 2;

std::string folderPrefix (const juce::String& folderPath)
{
    auto key = LibraryScan::pathKey (folderPath.toStdString());
    if (key.empty() || key.back() != '/')
        key += '/';
    return key;
}
} // namespace

LibraryScan::LibraryScan (Database& database, juce::CriticalSection& lock, ScanProgress& record,
                          std::function<bool()> stop, std::function<void()> batchCommitted)
    : db (database),
      progressLock (lock),
      progress (record),
      shouldStop (std::move (stop)),
      onBatchCommitted (std::move (batchCommitted))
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

void LibraryScan::run()
{
    updateProgress ([] (ScanProgress& p) { p = ScanProgress(); });

    loadKnownSongs();
    loadExcludedPaths();
    loadFolders();

    upsert = Statement (db, upsertSql);
    setArtwork = Statement (db, "UPDATE songs SET has_artwork = ? WHERE id = ?");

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

    transaction.commit();
}

void LibraryScan::loadKnownSongs()
{
    Statement query (db, "SELECT id, path, file_mtime, file_size, folder_id IS NULL, has_artwork FROM songs");
    while (query.step())
    {
        KnownSong song;
        song.id = query.columnInt (0);
        song.fileMtime = query.columnInt (2);
        song.fileSize = query.columnInt (3);
        song.seen = query.columnInt (4) != 0; // songs added on their own are never removed
        song.hasArtwork = (int) query.columnInt (5);
        knownSongs[pathKey (query.columnText (1).toStdString())] = song;
    }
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
    {
        db.exec ("COMMIT");
        db.exec ("BEGIN IMMEDIATE");
        pendingWrites = 0;
        onBatchCommitted();
    }
}

void LibraryScan::checkFolderImage (KnownSong& song, const WalkedFile& file, const FolderFiles& folderFiles)
{
    if (song.hasArtwork == embeddedArtwork)
        return;

    const int wanted = folderHasImage (file, folderFiles) ? folderArtwork : noArtwork;
    if (wanted == song.hasArtwork)
        return;

    setArtwork.bind (1, wanted).bind (2, song.id);
    const bool written = setArtwork.run();
    setArtwork.reset();
    if (written)
    {
        song.hasArtwork = wanted;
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
        return; // not music after all, or unreadable: a known song keeps its row

    if (tags.title.isEmpty())
        tags.title = songFile.getFileNameWithoutExtension();

    const int artwork = tags.hasPicture ? embeddedArtwork
                                        : (folderHasImage (file, folderFiles) ? folderArtwork : noArtwork);

    upsert.bind (1, path).bind (2, folder.id)
          .bind (3, tags.title).bind (4, tags.artist).bind (5, tags.albumArtist).bind (6, tags.album)
          .bind (7, tags.genre).bind (8, tags.composer).bind (9, tags.year).bind (10, tags.trackNo)
          .bind (11, tags.discNo).bind (12, tags.duration).bind (13, tags.sampleRate).bind (14, tags.bitrate)
          .bind (15, tags.channels).bind (16, file.size).bind (17, file.modifiedMs).bind (18, artwork)
          .bind (19, juce::Time::currentTimeMillis());
    const bool written = upsert.run();
    upsert.reset();
    if (! written)
        return; // lost until the next scan; not counted as a change that did not happen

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
    Statement remove (db, "DELETE FROM songs WHERE id = ?");
    for (const auto& [key, song] : knownSongs)
    {
        if (song.seen)
            continue;

        remove.bind (1, song.id);
        const bool removed = remove.run();
        remove.reset();
        if (removed)
            updateProgress ([] (ScanProgress& p) { ++p.removed; });
    }
}
} // namespace zelvo

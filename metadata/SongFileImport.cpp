#include "metadata/SongFileImport.h"

#include "library/Database.h"
#include "library/Statement.h"
#include "metadata/ArtworkCache.h"
#include "metadata/FileTimes.h"
#include "metadata/Tags.h"

namespace zelvo
{
namespace
{
// has_artwork values
constexpr int noArtwork = 0;
constexpr int embeddedArtwork = 1;
constexpr int folderArtwork = 2;
} // namespace

juce::int64 findSongByPath (Database& db, const juce::File& file)
{
    Statement query (db, "SELECT id FROM songs WHERE path = ?");
    query.bind (1, file.getFullPathName());
    return query.step() ? query.columnInt (0) : 0;
}

juce::int64 addSongFile (Database& db, const juce::File& file)
{
    SongTags tags;
    if (! readTags (file, tags))
        return 0;

    if (tags.title.isEmpty())
        tags.title = file.getFileNameWithoutExtension();

    const int artwork = tags.hasPicture ? embeddedArtwork
                                        : (ArtworkCache::findFolderImage (file.getParentDirectory()) != juce::File()
                                               ? folderArtwork : noArtwork);

    Statement insert (db, "INSERT INTO songs (path, title, artist, album_artist, album, genre, composer, year, "
                          "track_no, disc_no, duration, sample_rate, bitrate, channels, file_size, file_mtime, "
                          "has_artwork, added_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    insert.bind (1, file.getFullPathName())
          .bind (2, tags.title).bind (3, tags.artist).bind (4, tags.albumArtist).bind (5, tags.album)
          .bind (6, tags.genre).bind (7, tags.composer).bind (8, tags.year).bind (9, tags.trackNo)
          .bind (10, tags.discNo).bind (11, tags.duration).bind (12, tags.sampleRate).bind (13, tags.bitrate)
          .bind (14, tags.channels).bind (15, file.getSize()).bind (16, modificationTimeMs (file))
          .bind (17, artwork).bind (18, juce::Time::currentTimeMillis());

    return insert.run() ? db.lastInsertRowId() : 0;
}
} // namespace zelvo

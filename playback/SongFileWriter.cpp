#include "playback/SongFileWriter.h"

#include "library/Library.h"
#include "metadata/ArtworkCache.h"
#include "metadata/FileTimes.h"
#include "playback/PlayingFileRelease.h"

#include <optional>

namespace zelvo
{
SongFileWriter::SongFileWriter (Library& lib, ArtworkCache& cache, AudioEngine& audioEngine, std::function<SongId()> current)
    : library (lib), artwork (cache), engine (audioEngine), currentSong (std::move (current))
{
}

int SongFileWriter::setArtworkForSongs (const std::vector<SongId>& ids, const EmbeddedPicture& picture)
{
    int written = 0;
    for (const auto id : ids)
    {
        const auto song = library.songById (id);
        if (! song)
            continue;

        const juce::File file (song->path);
        bool ok = false;
        {
            const PlayingFileRelease release (engine, file, id == currentSong());
            ok = writeEmbeddedPicture (file, picture);
        }
        if (! ok)
            continue;

        ++written;
        library.setEmbeddedArtwork (id, modificationTimeMs (file));
        // The file's own picture now wins over what was found online.
        if (song->hasOnlineCover)
        {
            artwork.deleteOnlineCovers (id);
            library.markOnlineCoverRemoved (id);
        }
        artwork.invalidate (id);
    }
    return written;
}

bool SongFileWriter::writeTags (SongId id, const SongTags& tags, const PictureChange& picture)
{
    const auto song = library.songById (id);
    if (! song)
        return false;

    const juce::File file (song->path);
    bool tagsWritten = false;
    bool ok = false;
    {
        const PlayingFileRelease release (engine, file, id == currentSong());
        tagsWritten = zelvo::writeTags (file, tags);
        ok = tagsWritten;
        if (ok && picture.action != PictureChange::Action::keep)
            ok = writeEmbeddedPicture (file, picture.action == PictureChange::Action::replace
                                                 ? std::optional<EmbeddedPicture> (picture.picture)
                                                 : std::nullopt);
    }

    // The library takes the new values only once they are in the file: after
    // a failed write (a read-only or vanished file) it keeps what it had, which
    // is what the file still holds. Whether the file holds a picture is read
    // back from it.
    if (tagsWritten)
    {
        SongTags inFile;
        const bool embedsPicture = readTags (file, inFile) ? inFile.hasPicture : tags.hasPicture;
        library.updateTags (id, tags, embedsPicture, modificationTimeMs (file));
    }
    artwork.invalidate (id);
    return ok;
}

void SongFileWriter::removeArtwork (SongId id)
{
    artwork.deleteOnlineCovers (id);
    library.markOnlineCoverRemoved (id);
}
} // namespace zelvo

/*
 * Maps paths of music files to song ids. A library row with the exact path is reused; otherwise
 * the file's tags are read and a row is inserted through SongsTable. songsForFiles drives the
 * other two functions for each path and sorts the results into ids and unreadable names.
 */
#include "metadata/SongFileImport.h"

#include "library/SongsTable.h"
#include "metadata/ArtworkCache.h"
#include "metadata/FileTimes.h"
#include "metadata/Tags.h"

namespace zelvo
{
juce::int64 findSongByPath (Database& db, const juce::File& file)
{
    return SongsTable (db).idOfPath (file.getFullPathName());
}

juce::int64 addSongFile (Database& db, const juce::File& file)
{
    SongTags tags;
    // If the tags cannot be read, no row is written and the result is 0.
    if (! readTags (file, tags))
        return 0;

    if (tags.title.isEmpty())
        tags.title = file.getFileNameWithoutExtension();

    SongsTable::FileFacts facts;
    facts.path = file.getFullPathName();
    facts.fileSize = file.getSize();
    facts.fileMtime = modificationTimeMs (file);
    // An embedded picture takes precedence; failing that, an image in the file's folder; otherwise
    // the song has no artwork.
    facts.artwork = tags.hasPicture ? ArtworkSource::embedded
                                    : (ArtworkCache::findFolderImage (file.getParentDirectory()) != juce::File()
                                           ? ArtworkSource::folderImage : ArtworkSource::none);

    return SongsTable (db).addOnItsOwn (facts, tags);
}

OpenedFiles songsForFiles (Database& db, const juce::StringArray& paths)
{
    OpenedFiles opened;
    for (const auto& path : paths)
    {
        // Relative paths are taken from the working folder rather than refused.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        if (! file.existsAsFile() || ! isSupportedAudioFile (file))
            continue;

        auto id = findSongByPath (db, file);
        // An id of 0 from the lookup means no library row has this path.
        if (id == 0)
            id = addSongFile (db, file);

        // Each file ends up either as an id or as an unreadable name, never both.
        if (id != 0)
            opened.ids.push_back (id);
        else
            opened.unreadable.add (file.getFileName());
    }
    return opened;
}
} // namespace zelvo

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
    if (! readTags (file, tags))
        return 0;

    if (tags.title.isEmpty())
        tags.title = file.getFileNameWithoutExtension();

    SongsTable::FileFacts facts;
    facts.path = file.getFullPathName();
    facts.fileSize = file.getSize();
    facts.fileMtime = modificationTimeMs (file);
    facts.artwork = tags.hasPicture ? ArtworkSource::embedded
                                    : (ArtworkCache::findFolderImage (file.getParentDirectory()) != juce::File()
                                           ? ArtworkSource::folderImage : ArtworkSource::none);

    return SongsTable (db).addOnItsOwn (facts, tags);
}
} // namespace zelvo

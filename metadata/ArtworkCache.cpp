/*
 * Caches cover images per song and size on the message thread, loading missing ones on a thread
 * pool. get answers from memory or queues one job per key and marks the key pending. The job posts
 * its result back, and store files it as an image or a known miss, or discards it when invalidate
 * has marked the key outdated in the meantime. A shared alive flag drops results that arrive after
 * destruction, and memory holds at most maxImages images, evicted in insertion order.
 */
#include "metadata/ArtworkCache.h"

#include "core/Log.h"
#include "core/ThreadStop.h"
#include "metadata/ArtworkLoading.h"

#include <algorithm>

namespace zelvo
{
namespace
{
const char* const folderImageNames[] = { "cover.jpg", "folder.jpg", "front.jpg", "cover.png",
                                         "folder.png", "album.jpg", "AlbumArtSmall.jpg" };
const char* const largeAlbumArtPattern = "AlbumArt_*_Large.jpg";
constexpr int jobStopTimeoutMs = 5000;
} // namespace

// Copies everything it needs when it is created, so the worker thread reads no cache state; only
// the posted callback touches the cache.
class ArtworkCache::LoadJob : public juce::ThreadPoolJob
{
public:
    LoadJob (ArtworkCache& owner, const Key& cacheKey, const juce::String& songPath)
        : juce::ThreadPoolJob ("Artwork"),
          cache (owner),
          alive (owner.alive),
          artworkFolder (owner.folder),
          key (cacheKey),
          songFile (songPath)
    {
    }

    JobStatus runJob() override
    {
        // The framework's pool names its threads "Pool"; name them for what they do.
        juce::Thread::setCurrentThreadName ("Artwork");

        juce::Image image;
        try
        {
            image = loadArtwork (artworkFolder, key.first, songFile, key.second, [this] { return shouldExit(); });
        }
        catch (const std::exception& e)
        {
            // The song shows no cover; the pool and the other covers go on.
            Log::error ("artwork", "Loading a cover failed: " + juce::String (e.what()));
        }

        // A job told to exit posts nothing, which leaves its key in pending.
        if (shouldExit())
            return jobHasFinished;

        // The alive flag is captured by value, so the callback can still check it after the cache
        // is gone.
        juce::MessageManager::callAsync ([&owner = cache, flag = alive, k = key, image]
                                         {
                                             if (flag->load())
                                                 owner.store (k, image);
                                         });
        return jobHasFinished;
    }

private:
    ArtworkCache& cache; // touched only on the message thread, after checking alive
    const std::shared_ptr<std::atomic<bool>> alive;
    const juce::File artworkFolder;
    const Key key;
    const juce::File songFile;
};

ArtworkCache::ArtworkCache (const juce::File& artworkFolder) : folder (artworkFolder)
{
    folder.createDirectory();
}

ArtworkCache::~ArtworkCache()
{
    // Clearing the flag first turns results already queued on the message thread into no-ops once
    // the cache is destroyed.
    alive->store (false);
    ThreadStop::stopAndWait (pool, jobStopTimeoutMs, "cover loading");
}

juce::Image ArtworkCache::get (juce::int64 songId, const juce::String& path, Size size)
{
    const Key key { songId, (int) size };
    if (const auto found = images.find (key); found != images.end())
        return found->second;

    // A key that is in flight or known to have no cover is not requested again, and an empty or
    // relative path starts no job. Every path returns an empty image, including a newly queued
    // one, until store sends a change message.
    if (pending.count (key) > 0 || missing.count (key) > 0 || path.isEmpty()
        || ! juce::File::isAbsolutePath (path))
        return {};

    pending.insert (key);
    pool.addJob (new LoadJob (*this, key, path), true);
    return {};
}

void ArtworkCache::deleteOnlineCovers (juce::int64 songId)
{
    ArtworkFiles::chosenOnline (folder, songId).deleteFile();
    ArtworkFiles::foundOnline (folder, songId).deleteFile();
    invalidate (songId);
}

void ArtworkCache::invalidate (juce::int64 songId)
{
    for (const auto size : { Size::small, Size::large })
    {
        const Key key { songId, (int) size };
        images.erase (key);
        missing.erase (key);
        // A job already running for this key may finish with the old cover; marking the key
        // outdated makes store discard that result.
        if (pending.count (key) > 0)
            outdated.insert (key);
        ArtworkFiles::diskCache (folder, songId, key.second).deleteFile();
    }

    // The song's keys leave the eviction order as well, so later evictions do not count images
    // that are already gone.
    insertionOrder.erase (std::remove_if (insertionOrder.begin(), insertionOrder.end(),
                                          [songId] (const Key& key) { return key.first == songId; }),
                          insertionOrder.end());
    sendChangeMessage();
}

void ArtworkCache::store (const Key& key, const juce::Image& image)
{
    pending.erase (key);

    if (outdated.erase (key) > 0)
    {
        // The copy that job wrote may show the old cover; the next request makes a new one.
        ArtworkFiles::diskCache (folder, key.first, key.second).deleteFile();
    }
    else if (image.isValid())
    {
        images[key] = image;
        insertionOrder.push_back (key);
        evictOldest();
    }
    else
    {
        missing.insert (key);
    }

    sendChangeMessage();
}

void ArtworkCache::evictOldest()
{
    while (insertionOrder.size() > (size_t) maxImages)
    {
        images.erase (insertionOrder.front());
        insertionOrder.pop_front();
    }
}

juce::String ArtworkCache::chooseFolderImage (const juce::StringArray& fileNames)
{
    // The fixed names are tried in their listed order, ignoring case, and the file's own spelling
    // is returned.
    for (const auto* name : folderImageNames)
        if (const int index = fileNames.indexOf (name, true); index >= 0)
            return fileNames[index];

    // Only when no fixed name is present does the large album art pattern count, and then only if
    // exactly one file matches it.
    juce::String match;
    for (const auto& name : fileNames)
        if (name.matchesWildcard (largeAlbumArtPattern, true))
        {
            if (match.isNotEmpty())
                return {}; // several: none of them is clearly the album's
            match = name;
        }
    return match;
}

juce::File ArtworkCache::findFolderImage (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());

    const auto chosen = chooseFolderImage (names);
    return chosen.isEmpty() ? juce::File() : folder.getChildFile (chosen);
}

juce::Image ArtworkCache::loadFullCover (const juce::File& songFile)
{
    // An embedded cover wins over an image file in the song's folder; with neither, loadImageFile
    // receives the empty File that findFolderImage returns.
    if (auto embedded = embeddedCover (songFile); embedded.isValid())
        return embedded;

    return loadImageFile (findFolderImage (songFile.getParentDirectory()));
}
} // namespace zelvo

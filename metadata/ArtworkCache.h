#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace zelvo
{
/** Cover images of songs at two display sizes, never blocking the message
    thread: `get` answers from memory or queues one load job on the "Artwork"
    pool and answers later through a change message. Jobs find the cover (the
    user's chosen online cover, the embedded picture, the folder image, the
    cover found online), shrink it to the size and keep a JPEG copy in the
    artwork folder that later runs reuse while it is not older than the song
    file. Everything but the static helpers belongs to the message thread. */
class ArtworkCache : public juce::ChangeBroadcaster
{
public:
    /** Pixels of the longer side. */
    enum class Size
    {
        small = 160, // song rows, cards, player bar
        large = 640  // album and song pages
    };

    static constexpr int maxImages = 600;

    explicit ArtworkCache (const juce::File& artworkFolder);
    ~ArtworkCache() override;

    /** The song's cover at that size if it is in memory, else a null image.
        Unless the cover is already on its way or known to be missing, a
        non-empty path queues a load job; a change message follows when it is done. */
    juce::Image get (juce::int64 songId, const juce::String& path, Size size);

    /** Forgets both sizes of the song's cover, in memory and on disk, after its
        cover changed; the next `get` loads it afresh. */
    void invalidate (juce::int64 songId);

    /** Deletes the covers the cover finder found or the user chose online for
        the song, then forgets its cover as invalidate does. */
    void deleteOnlineCovers (juce::int64 songId);

    /** Where the cached and the online covers are kept. */
    const juce::File& artworkFolder() const noexcept { return folder; }

    /** The image file in the folder that counts as the cover of the music in
        it; a default File when there is none. Any thread. */
    static juce::File findFolderImage (const juce::File& folder);

    /** The same rule over the names of a folder's files: the chosen name, or
        an empty string. Names match without regard to case. */
    static juce::String chooseFolderImage (const juce::StringArray& fileNames);

    /** The song's cover at full size for editing: the embedded picture, else
        the folder image, else a null image. Any thread. */
    static juce::Image loadFullCover (const juce::File& songFile);

    /** Load jobs queued or running. */
    int jobsInFlight() const { return pool.getNumJobs(); }

private:
    using Key = std::pair<juce::int64, int>; // song id, pixels
    class LoadJob;

    void store (const Key& key, const juce::Image& image);
    void evictOldest();

    const juce::File folder;
    const std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    juce::ThreadPool pool { 2 };

    std::map<Key, juce::Image> images;
    std::set<Key> pending;
    std::set<Key> missing;
    std::deque<Key> insertionOrder;

    // Pending keys whose song was invalidated while their job ran: the job may
    // have read the old cover, so its result is thrown away.
    std::set<Key> outdated;

    JUCE_DECLARE_NON_COPYABLE (ArtworkCache)
};
} // namespace zelvo

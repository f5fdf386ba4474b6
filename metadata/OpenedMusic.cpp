/*
 * Expands files and folders opened together into a capped list of supported audio paths. A file is
 * taken as it is. A folder is walked recursively, following symlinks without cycles, and its
 * matches are sorted naturally by full path before they are appended. One shared add lambda
 * enforces the limit across all items and records whether anything was dropped, so a single log
 * line reports the cut.
 */
#include "metadata/OpenedMusic.h"

#include "core/Log.h"
#include "metadata/Tags.h"

namespace zelvo
{
namespace
{
// Track numbers written without leading zeros sort as people count.
struct NaturalPathOrder
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        // With compareNatural, "track 2" sorts before "track 10".
        return a.getFullPathName().compareNatural (b.getFullPathName());
    }
};
} // namespace

juce::StringArray musicFilesFrom (const juce::Array<juce::File>& items, int limit)
{
    juce::StringArray music;
    bool cut = false;

    const auto add = [&] (const juce::File& file)
    {
        // Once the list is full, further files only set cut, so the log line is written once at
        // the end.
        if (music.size() >= limit)
        {
            cut = true;
            return;
        }
        music.add (file.getFullPathName());
    };

    for (const auto& item : items)
    {
        if (item.existsAsFile())
        {
            if (isSupportedAudioFile (item))
                add (item);
            continue;
        }
        // A path that names neither a file nor a folder, such as a missing one, is passed over.
        if (! item.isDirectory())
            continue;

        juce::Array<juce::File> found;
        for (const auto& entry : juce::RangedDirectoryIterator (item, true, "*", juce::File::findFiles,
                                                                       juce::File::FollowSymlinks::noCycles))
        {
            if (isSupportedAudioFile (entry.getFile()))
                found.add (entry.getFile());
            // Once more than limit files are collected, none beyond them could be added, so the
            // walk of a large folder stops early.
            if (found.size() > limit)
                break;
        }
        NaturalPathOrder order;
        found.sort (order);
        for (const auto& file : found)
            add (file);
    }

    if (cut)
        Log::info ("playback", "Only the first " + juce::String (limit) + " of the music files opened together were queued");
    return music;
}
} // namespace zelvo

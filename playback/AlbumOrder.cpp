/*
 * Decides whether two songs share an album and whether one is the very next track after the other.
 */
#include "playback/AlbumOrder.h"

namespace zelvo::AlbumOrder
{
const juce::String& owner (const Song& song)
{
    return song.albumArtist.isNotEmpty() ? song.albumArtist : song.artist;
}

bool sameAlbum (const Song& a, const Song& b)
{
    // An empty album name never matches, so two songs without one are not the same album.
    return a.album.isNotEmpty() && a.album == b.album && owner (a) == owner (b);
}

bool followsOnTheAlbum (const Song& from, const Song& to)
{
    if (! sameAlbum (from, to) || from.trackNo <= 0 || to.trackNo <= 0)
        return false;
    if (to.discNo == from.discNo)
        return to.trackNo == from.trackNo + 1;
    // Disc 1 track 12 to disc 2 track 1 counts as following, whether or not track 12 was the last
    // on disc 1.
    return to.discNo == from.discNo + 1 && to.trackNo == 1;
}
} // namespace zelvo::AlbumOrder

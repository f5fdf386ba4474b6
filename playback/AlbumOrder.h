#pragma once

#include "library/Song.h"

namespace zelvo::AlbumOrder
{
/** Who an album is listed under: its album artist, else its artist. */
const juce::String& owner (const Song& song);

/** Both songs are on the same named album of the same owner. */
bool sameAlbum (const Song& a, const Song& b);

/** `to` is the next track of `from`'s album: the one numbered after it on
    the same disc, or the first of the next disc. */
bool followsOnTheAlbum (const Song& from, const Song& to);
} // namespace zelvo::AlbumOrder

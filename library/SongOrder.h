#pragma once

#include "library/Song.h"
#include "library/SongSort.h"

#include <vector>

namespace zelvo
{
/** Compares two tag texts the way every song list orders them: natural
    (digit runs by value) and case-insensitive, with an empty text after any
    non-empty one. Negative, zero or positive like strcmp. */
int compareSongText (const juce::String& a, const juce::String& b) noexcept;

/** A copy of the songs in the given order. Songs equal under the order keep
    their relative order. An out-of-range order leaves the list as it is. */
std::vector<Song> sortSongs (const std::vector<Song>& songs, SongSort sort);
} // namespace zelvo

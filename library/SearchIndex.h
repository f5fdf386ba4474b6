#pragma once

#include "library/Song.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelvo
{
/** The lower-case searchable text of every song (title, artist, album,
    album artist, genre and key), packed into one block so that a search runs
    through memory once instead of building texts per song and query. */
class SearchIndex
{
public:
    void rebuild (const std::vector<Song>& songs);
    void clear();

    /** Positions (in the list given to rebuild) of the songs whose text holds
        every word, in list order, at most limit of them. Words are compared
        without regard to case; an empty word list finds nothing. */
    std::vector<size_t> find (const juce::StringArray& words, size_t limit) const;

private:
    std::string text;                 // each song's folded text, followed by a NUL
    std::vector<std::uint32_t> starts; // where each song's text begins; one more entry than songs
};
} // namespace zelvo

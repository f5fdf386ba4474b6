#include "library/SearchIndex.h"

#include "library/Library.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zelvo
{
namespace
{
// Appends the lower-case form of the text as UTF-8, code point by code point,
// exactly as the framework's lower-casing would, without building
// intermediate strings (this runs for every song at every load).
void appendFolded (std::string& out, const juce::String& s)
{
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x80)
        {
            out += (char) (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            continue;
        }

        char utf8[8] = {};
        juce::CharPointer_UTF8 writer (utf8);
        writer.write (juce::CharacterFunctions::toLowerCase (c));
        out.append (utf8, (size_t) (writer.getAddress() - utf8));
    }
}

std::string folded (const juce::String& s)
{
    std::string out;
    appendFolded (out, s);
    return out;
}
} // namespace

void SearchIndex::clear()
{
    text.clear();
    text.shrink_to_fit();
    starts.assign (1, 0);
}

void SearchIndex::rebuild (const std::vector<Song>& songs)
{
    text.clear();
    starts.clear();
    starts.reserve (songs.size() + 1);

    for (const auto& song : songs)
    {
        starts.push_back ((std::uint32_t) text.size());
        // Title, artist, album, album artist, genre and key, joined by spaces.
        for (const auto* part : { &song.title, &song.artist, &song.album, &song.albumArtist, &song.genre })
        {
            appendFolded (text, *part);
            text += ' ';
        }
        appendFolded (text, Library::keyText (song));
        // Texts cannot hold a NUL, so no match can run from one song into the next.
        text += '\0';
    }

    starts.push_back ((std::uint32_t) text.size());
    text.shrink_to_fit();
}

std::vector<size_t> SearchIndex::find (const juce::StringArray& words, size_t limit) const
{
    std::vector<size_t> found;
    if (words.isEmpty() || limit == 0 || starts.size() < 2)
        return found;

    std::vector<std::string> needles;
    for (const auto& w : words)
        needles.push_back (folded (w));

    // Scan for the longest word: it has the fewest false starts. The other
    // words are then checked only in the songs that hold it.
    const auto anchor = std::max_element (needles.begin(), needles.end(),
                                          [] (const auto& a, const auto& b) { return a.size() < b.size(); });

    const char* const base = text.data();
    const size_t end = text.size();
    size_t from = 0;

    while (from < end)
    {
        const void* hit = memmem (base + from, end - from, anchor->data(), anchor->size());
        if (hit == nullptr)
            break;

        const auto offset = (std::uint32_t) (static_cast<const char*> (hit) - base);
        const size_t song = (size_t) (std::upper_bound (starts.begin(), starts.end(), offset) - starts.begin()) - 1;
        const std::string_view songText (base + starts[song], starts[song + 1] - starts[song] - 1);

        const bool all = std::all_of (needles.begin(), needles.end(), [&] (const std::string& n)
        {
            return &n == &*anchor || songText.find (n) != std::string_view::npos;
        });

        if (all)
        {
            found.push_back (song);
            if (found.size() >= limit)
                break;
        }

        from = starts[song + 1];
    }

    return found;
}
} // namespace zelvo

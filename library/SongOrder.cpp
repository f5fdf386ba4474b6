#include "library/SongOrder.h"

#include "library/Library.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

namespace zelvo
{
int compareSongText (const juce::String& a, const juce::String& b) noexcept
{
    if (a.isEmpty() != b.isEmpty())
        return a.isEmpty() ? 1 : -1;

    return a.compareNatural (b, false);
}

namespace
{
/** The first characters of a text, mapped so that comparing them as bytes
    orders texts the way compareSongText does, for as long as the text holds
    only ASCII letters, punctuation and whitespace. Most comparisons are
    decided by these 16 bytes, held together in one array, instead of by
    walking two strings scattered over the heap; whatever they cannot decide
    (digits, other characters, equal prefixes) goes to the full comparison. */
struct TextKey
{
    std::uint64_t high = 0, low = 0; // up to 16 mapped characters, big-endian
    std::uint8_t known = 0;          // how many of them decide the order
    bool ended = false;              // the text ends within them (last known byte is 0)
    bool empty = false;
};

// End of text < whitespace < punctuation (by code) < letters (by upper case):
// the order the natural comparison gives these characters.
constexpr unsigned char endByte = 0, spaceByte = 1, firstPunctuationByte = 2;

bool isAsciiWhitespace (juce::juce_wchar c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
bool isAsciiLetter (juce::juce_wchar c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiPunctuation (juce::juce_wchar c) noexcept
{
    return c >= 0x21 && c <= 0x7e && ! isAsciiLetter (c) && ! (c >= '0' && c <= '9');
}

unsigned char punctuationByte (juce::juce_wchar c) noexcept
{
    unsigned char rank = firstPunctuationByte;
    for (juce::juce_wchar p = 0x21; p < c; ++p)
        if (isAsciiPunctuation (p))
            ++rank;
    return rank; // at most 2 + 31, below 'A'
}

TextKey makeKey (const juce::String& text)
{
    TextKey key;
    key.empty = text.isEmpty();

    unsigned char bytes[16] = {};
    int n = 0;

    for (auto p = text.getCharPointer(); n < 16;)
    {
        const auto c = *p;

        if (c == 0)
        {
            bytes[n++] = endByte;
            key.ended = true;
            break;
        }

        if (isAsciiWhitespace (c))
        {
            // Leading whitespace is skipped by the comparison; a run inside
            // the text counts once, as one character below all others.
            if (n == 0)
                break;
            bytes[n++] = spaceByte;
            while (isAsciiWhitespace (*p))
                ++p;
            continue;
        }

        if (isAsciiLetter (c))
            bytes[n++] = (unsigned char) (c >= 'a' ? c - ('a' - 'A') : c);
        else if (isAsciiPunctuation (c))
            bytes[n++] = punctuationByte (c);
        else
            break; // digits (compared by value) and non-ASCII characters

        ++p;
    }

    for (int i = 0; i < 16; ++i)
        (i < 8 ? key.high : key.low) |= (std::uint64_t) bytes[i] << (8 * (7 - (i % 8)));
    key.known = (std::uint8_t) n;
    return key;
}

std::uint64_t leadingBytesMask (int count) noexcept
{
    if (count <= 0) return 0;
    if (count >= 8) return ~std::uint64_t { 0 };
    return ~std::uint64_t { 0 } << (8 * (8 - count));
}

/** compareSongText, answered from the keys where they suffice. */
int compareKeyed (const TextKey& ka, const juce::String& a, const TextKey& kb, const juce::String& b) noexcept
{
    if (ka.empty != kb.empty)
        return ka.empty ? 1 : -1;

    const int common = std::min (ka.known, kb.known);
    const auto highMask = leadingBytesMask (common);
    const auto lowMask = leadingBytesMask (common - 8);

    if ((ka.high & highMask) != (kb.high & highMask))
        return (ka.high & highMask) < (kb.high & highMask) ? -1 : 1;
    if ((ka.low & lowMask) != (kb.low & lowMask))
        return (ka.low & lowMask) < (kb.low & lowMask) ? -1 : 1;

    // Equal up to an end that both share: equal texts under the comparison.
    if (ka.ended && kb.ended && ka.known == kb.known)
        return 0;

    return compareSongText (a, b);
}

/** One text per song with its key, built once per sort. */
struct KeyedTexts
{
    template <typename Text>
    KeyedTexts (size_t count, Text text)
    {
        texts.reserve (count);
        keys.reserve (count);
        for (size_t i = 0; i < count; ++i)
        {
            texts.push_back (text (i));
            keys.push_back (makeKey (texts.back()));
        }
    }

    int compare (size_t a, size_t b) const noexcept { return compareKeyed (keys[a], texts[a], keys[b], texts[b]); }

    std::vector<juce::String> texts;
    std::vector<TextKey> keys;
};

// Unknown values (0) are mapped to a number that puts them last.
double bpmAscendingKey (const Song& s) noexcept { return s.bpm > 0.0 ? s.bpm : 1.0e9; }
double bpmDescendingKey (const Song& s) noexcept { return s.bpm > 0.0 ? s.bpm : -std::numeric_limits<double>::infinity(); }
int yearAscendingKey (const Song& s) noexcept { return s.year != 0 ? s.year : 99999; }
int yearDescendingKey (const Song& s) noexcept { return s.year != 0 ? s.year : std::numeric_limits<int>::min(); }
int bitrateAscendingKey (const Song& s) noexcept { return s.bitrate != 0 ? s.bitrate : (1 << 30); }

template <typename Compare>
std::vector<Song> stableSorted (const std::vector<Song>& songs, Compare&& isBefore)
{
    // Sorting positions rather than records keeps the moves cheap.
    std::vector<size_t> order (songs.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return isBefore (a, b); });

    std::vector<Song> result;
    result.reserve (songs.size());
    for (auto position : order)
        result.push_back (songs[position]);
    return result;
}

template <typename Key>
std::vector<Song> sortedByNumber (const std::vector<Song>& songs, Key key, bool descending)
{
    return stableSorted (songs, [&] (size_t a, size_t b)
    {
        return descending ? key (songs[b]) < key (songs[a])
                          : key (songs[a]) < key (songs[b]);
    });
}

// A text order; on equal texts, the tie-break decides (always ascending).
template <typename Text, typename TieBreak>
std::vector<Song> sortedByText (const std::vector<Song>& songs, Text text, bool descending, TieBreak tieBreak)
{
    const KeyedTexts keyed (songs.size(), text);
    return stableSorted (songs, [&] (size_t a, size_t b)
    {
        const int c = descending ? keyed.compare (b, a) : keyed.compare (a, b);
        return c != 0 ? c < 0 : tieBreak (a, b);
    });
}

bool noTieBreak (size_t, size_t) noexcept { return false; }
} // namespace

std::vector<Song> sortSongs (const std::vector<Song>& songs, SongSort sort)
{
    const auto title = [&] (size_t i) { return songs[i].title; };
    const auto artist = [&] (size_t i) { return songs[i].artist; };
    const auto album = [&] (size_t i) { return songs[i].album; };
    const auto byTrack = [&] (size_t a, size_t b) { return songs[a].trackNo < songs[b].trackNo; };

    switch (sort)
    {
        case SongSort::titleAscending:     return sortedByText (songs, title, false, noTieBreak);
        case SongSort::titleDescending:    return sortedByText (songs, title, true, noTieBreak);
        case SongSort::artistAscending:
        case SongSort::artistDescending:
        {
            const KeyedTexts titles (songs.size(), title);
            const auto byTitle = [&] (size_t a, size_t b) { return titles.compare (a, b) < 0; };
            return sortedByText (songs, artist, sort == SongSort::artistDescending, byTitle);
        }
        case SongSort::albumAscending:     return sortedByText (songs, album, false, byTrack);
        case SongSort::albumDescending:    return sortedByText (songs, album, true, byTrack);
        case SongSort::bpmAscending:       return sortedByNumber (songs, bpmAscendingKey, false);
        case SongSort::bpmDescending:      return sortedByNumber (songs, bpmDescendingKey, true);

        case SongSort::keyAscending:
        case SongSort::keyDescending:
        {
            const auto key = [&] (size_t i) { return Library::keyText (songs[i]); };
            return sortedByText (songs, key, sort == SongSort::keyDescending, noTieBreak);
        }

        case SongSort::durationAscending:  return sortedByNumber (songs, [] (const Song& s) { return s.duration; }, false);
        case SongSort::durationDescending: return sortedByNumber (songs, [] (const Song& s) { return s.duration; }, true);

        case SongSort::newestFirst:
        case SongSort::oldestFirst:
        {
            const bool newest = sort == SongSort::newestFirst;
            return stableSorted (songs, [&] (size_t a, size_t b)
            {
                const auto& x = newest ? songs[b] : songs[a];
                const auto& y = newest ? songs[a] : songs[b];
                return x.addedAt != y.addedAt ? x.addedAt < y.addedAt : x.id < y.id;
            });
        }

        case SongSort::mostPlayed:         return sortedByNumber (songs, [] (const Song& s) { return s.playCount; }, true);
        case SongSort::leastPlayed:        return sortedByNumber (songs, [] (const Song& s) { return s.playCount; }, false);
        case SongSort::yearDescending:     return sortedByNumber (songs, yearDescendingKey, true);
        case SongSort::yearAscending:      return sortedByNumber (songs, yearAscendingKey, false);
        case SongSort::bitrateAscending:   return sortedByNumber (songs, bitrateAscendingKey, false);
        case SongSort::bitrateDescending:  return sortedByNumber (songs, [] (const Song& s) { return s.bitrate; }, true);
    }

    return songs;
}
} // namespace zelvo

/*
 * Matches covers that services return against a song's tags. normalise lowercases text and reduces
 * it to space-separated words. splitTitle separates a title's base from its version text, and the
 * version helpers sort versions into plain, remix-like or specific words. score combines artist,
 * title, version, album and length checks into a number and an exact flag. rank scores every
 * candidate, sorts them highest first and keeps only the first of each album and artist pair.
 */
#include "online/CoverMatching.h"

#include "online/TitleText.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace zelvo::coverMatching
{
namespace
{
bool containsAny (const juce::String& text, std::initializer_list<const char*> parts)
{
    for (auto part : parts)
        if (text.contains (part))
            return true;
    return false;
}

juce::StringArray words (const juce::String& text)
{
    juce::StringArray result;
    result.addTokens (text, " ", "");
    result.removeEmptyStrings();
    return result;
}
} // namespace

// Keeps letters and digits, lowercased, and turns every run of other characters into one space
// between words, never at either end. For example, "Don't Stop (Live)!" becomes "don t stop live".
juce::String normalise (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    bool pendingBlank = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (juce::CharacterFunctions::isLetterOrDigit (c))
        {
            if (pendingBlank && out.isNotEmpty())
                out << ' ';
            pendingBlank = false;
            out << juce::String::charToString (juce::CharacterFunctions::toLowerCase (c));
        }
        else
        {
            pendingBlank = true;
        }
    }
    return out;
}

juce::String primaryArtistKey (const juce::String& artist)
{
    return normalise (titleText::cutBeforeEach (artist, { ",", " & ", " x ", " feat.", " ft.", ";", " vs", " and " }));
}

SplitTitle splitTitle (const juce::String& title)
{
    auto rest = title;
    for (auto separator : { " feat.", " ft.", " featuring " })
    {
        // The search starts at index 1 and only cuts when no '(' comes before the separator, so a
        // credit inside brackets is left for the bracket step. Each separator is tried in turn on
        // what remains.
        const auto at = rest.indexOfIgnoreCase (1, separator);
        if (at >= 1 && ! rest.substring (0, at).containsChar ('('))
            rest = rest.substring (0, at);
    }

    juce::StringArray parts;
    // Endings are taken off from the back and inserted at the front, so the version words keep
    // their order in the title.
    while (const auto inside = titleText::takeBracketedEnding (rest))
        parts.insert (0, *inside);

    const auto dash = rest.indexOf (1, " - ");
    if (dash >= 1)
    {
        const auto after = rest.substring (dash + 3);
        // A substring test, so "remixed" or "mixes" after a dash also makes a version.
        if (containsAny (normalise (after), { "mix", "edit", "remix", "version" }))
        {
            parts.add (after);
            rest = rest.substring (0, dash);
        }
    }

    return { normalise (rest), normalise (parts.joinIntoString (" ")) };
}

bool isPlainVersion (const juce::String& version)
{
    static const std::set<juce::String> plain { "original mix", "original", "extended mix", "extended", "radio edit",
                                                "radio mix", "club mix", "album version", "single version", "edit",
                                                "original version", "extended version", "radio version", "remastered",
                                                "remaster", "album edit", "vocal mix", "original extended mix" };
    // The prefix test also accepts forms such as "remastered version" that the set does not list.
    return version.isEmpty() || plain.count (version) != 0 || version.startsWith ("remaster");
}

bool isRemixLike (const juce::String& version)
{
    // Plain versions come first, so "radio edit" is not remix-like even though it contains "edit".
    if (isPlainVersion (version))
        return false;
    static const std::set<juce::String> remixWords { "remix", "rmx", "mix", "edit", "dub", "rework", "bootleg", "version" };
    for (const auto& word : words (version))
        if (remixWords.count (word) != 0)
            return true;
    return false;
}

juce::StringArray versionWords (const juce::String& version)
{
    static const std::set<juce::String> excluded { "remix", "mix", "edit", "version", "rmx", "dub", "the", "s", "vs",
                                                   "and", "original", "extended", "radio", "club", "vocal",
                                                   "instrumental", "rework" };
    juce::StringArray result;
    for (const auto& word : words (version))
        if (word.length() >= 2 && excluded.count (word) == 0)
            result.add (word);
    return result;
}

juce::String searchQuery (const juce::String& artist, const juce::String& title)
{
    // For artist "X" and title "Song (Y Remix)" this gives "X Song y remix"; a plain version such
    // as "(Radio Edit)" adds nothing.
    auto query = artist + " " + title.upToFirstOccurrenceOf ("(", false, false).trim();
    const auto version = splitTitle (title).version;
    if (! isPlainVersion (version))
        query << " " << version;
    return query;
}

void score (CoverCandidate& candidate, const juce::String& artist, const juce::String& title, double lengthSeconds)
{
    const auto songKey = primaryArtistKey (artist);
    const auto candidateArtist = normalise (candidate.artist);
    bool artistMatch = false;
    if (songKey.isNotEmpty())
    {
        const auto candidateKey = primaryArtistKey (candidate.artist);
        // An empty song artist never matches. A candidate whose key normalises to empty always
        // matches.
        artistMatch = candidateArtist.contains (songKey) || candidateKey.isEmpty() || songKey.contains (candidateKey);
    }

    const auto song = splitTitle (title);
    const auto found = splitTitle (candidate.title);
    const bool titleMatch = song.base.isNotEmpty() && song.base == found.base;

    const auto album = normalise (candidate.album);
    bool versionMatch = false;
    // A plain song version needs a plain candidate version. A remix found for an unremixed song
    // fails. Otherwise every specific word must appear in the candidate's version or album, or,
    // with none, the versions must be equal.
    if (isPlainVersion (song.version))
        versionMatch = isPlainVersion (found.version);
    else if (isRemixLike (found.version) && ! isRemixLike (song.version))
        versionMatch = false;
    else if (const auto wanted = versionWords (song.version); ! wanted.isEmpty())
        versionMatch = std::all_of (wanted.begin(), wanted.end(),
                                    [&] (const juce::String& w) { return found.version.contains (w) || album.contains (w); });
    else
        versionMatch = found.version == song.version;

    const bool compilation = containsAny (album, { "vol", "volume", "hits", "classics", "sessions", "best of", "essential",
                                                   "anthems", "collection", "episode", "mixed", "compilation", "presents",
                                                   "asot", "top 100", "ultimate", "greatest", "now that" });
    const bool albumFits = album.contains ("single") || album.endsWith (" ep") || album == found.base
                           || album.startsWith (found.base);
    const bool lengthMatch = lengthSeconds > 0.0 && candidate.duration > 0.0
                             && std::abs (candidate.duration - lengthSeconds) <= 8.0;

    // The most a candidate can score is 40 + 40 + 20 + 8 + 6 = 114, and a compilation takes 10
    // off. exact needs artist, title and version together, whatever the album and length add.
    candidate.score = (titleMatch ? 40.0 : 0.0) + (artistMatch ? 40.0 : 0.0) + (versionMatch ? 20.0 : 0.0)
                      + (albumFits ? 8.0 : 0.0) + (lengthMatch ? 6.0 : 0.0) - (compilation ? 10.0 : 0.0);
    candidate.exact = artistMatch && titleMatch && versionMatch;
}

void rank (std::vector<CoverCandidate>& candidates, const juce::String& artist, const juce::String& title,
           double lengthSeconds)
{
    for (auto& candidate : candidates)
        score (candidate, artist, title, lengthSeconds);

    // A stable sort, so candidates that tie keep the order the services gave them.
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const CoverCandidate& a, const CoverCandidate& b) { return a.score > b.score; });

    std::set<juce::String> seen;
    std::vector<CoverCandidate> kept;
    // Because the list is sorted, the highest-scoring candidate of each album and artist pair is
    // the one kept.
    for (auto& candidate : candidates)
        if (seen.insert (normalise (candidate.album) + "|" + normalise (candidate.artist)).second)
            kept.push_back (std::move (candidate));
    candidates = std::move (kept);
}
} // namespace zelvo::coverMatching

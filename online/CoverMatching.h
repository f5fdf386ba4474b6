#pragma once

#include "online/CoverCandidate.h"

namespace zelvo
{
/** The rules that decide whether a cover a service found belongs to a song:
    texts compared in a normal form, titles split into a base and a version
    ("Song (Radio Edit)" is the song "song" in the version "radio edit"),
    and a score that rewards a matching title, artist, version, album kind
    and length. */
namespace coverMatching
{
/** Lower case; letters and digits kept; every run of anything else one blank; no blank at either end. */
juce::String normalise (const juce::String& text);

/** The first credited artist, normalised. */
juce::String primaryArtistKey (const juce::String& artist);

struct SplitTitle
{
    juce::String base;
    juce::String version;
};
SplitTitle splitTitle (const juce::String& title);

/** No version, or one that names the usual original, album, radio or
    extended cut or a remaster. */
bool isPlainVersion (const juce::String& version);
/** Not plain, and names a remix, mix, edit, dub, rework, bootleg or version. */
bool isRemixLike (const juce::String& version);
/** The words of a version that tell one remix from another. */
juce::StringArray versionWords (const juce::String& version);

/** The text a song is searched for: artist, title up to its first "(", and
    the version unless it is plain. */
juce::String searchQuery (const juce::String& artist, const juce::String& title);

/** Sets the candidate's score and exact flag against the song. */
void score (CoverCandidate& candidate, const juce::String& artist, const juce::String& title, double lengthSeconds);

/** Scores every candidate, orders them best first (equal scores keep their
    order) and keeps the first of each album and artist. */
void rank (std::vector<CoverCandidate>& candidates, const juce::String& artist, const juce::String& title,
           double lengthSeconds);
} // namespace coverMatching
} // namespace zelvo

/*
 * Turns a MusicBrainz disc reply, parsed JSON in a juce::var, into releases that fit the disc in
 * hand. For each release it reads the fields, chooses the medium that matches the disc (by disc
 * id, else by the closest track lengths) and reads that medium's tracks. It then keeps or drops
 * the release by the exact or fuzzy rule. Caps on the loops bound the work on oversized replies,
 * and a missing or wrongly typed field reads as empty.
 */
#include "cd/MusicBrainzReleases.h"

#include <cmath>
#include <limits>

namespace zelvo
{
namespace
{
// Largest difference, in seconds, allowed between a known track length and the disc's in fuzzy
// mode.
constexpr double lengthTolerance = 3.0;
// A reply lists a handful of releases; anything near these counts is not a
// real answer and is cut short rather than walked through.
constexpr int mostReleases = 200;
constexpr int mostMedia = 200;
constexpr int mostTracks = 500;

// Only string values count; a number or null under that name gives an empty string.
juce::String text (const juce::var& object, const char* name)
{
    const auto& value = object[name];
    return value.isString() ? value.toString() : juce::String();
}

const juce::Array<juce::var>* array (const juce::var& object, const char* name)
{
    return object[name].getArray();
}

juce::String joinedCredit (const juce::var& object)
{
    // Each name is followed by its join phrase: credits "A" with " & " and then "B" give "A & B".
    juce::String joined;
    if (const auto* credits = array (object, "artist-credit"))
        for (int i = 0; i < juce::jmin (credits->size(), mostTracks); ++i)
            joined += text (credits->getReference (i), "name") + text (credits->getReference (i), "joinphrase");
    return joined.trim();
}

// Lengths of the audio tracks only, in disc order, so this list has one entry per audio track.
std::vector<double> discLengths (const DiscToc& toc)
{
    std::vector<double> lengths;
    for (size_t i = 0; i < toc.tracks.size(); ++i)
        if (toc.tracks[i].audio)
            lengths.push_back (toc.trackSeconds ((int) i));
    return lengths;
}

// The first this many entries of a medium's track list are passed over so the rest line up with
// discLengths; a negative index counts as 0.
int skippedTracks (const DiscToc& toc) { return juce::jmax (0, toc.firstAudioIndex()); }

std::vector<MusicBrainzTrack> mediumTracks (const juce::var& medium, int skip)
{
    std::vector<MusicBrainzTrack> tracks;
    if (const auto* list = array (medium, "tracks"))
        for (int i = skip; i < juce::jmin (list->size(), mostTracks); ++i)
        {
            const auto& t = list->getReference (i);
            MusicBrainzTrack track;
            track.title = text (t, "title");
            track.artist = joinedCredit (t);
            const auto& length = t["length"];
            // Milliseconds become seconds, and negative values clamp to 0. A missing or
            // non-numeric length stays 0, meaning unknown.
            if (length.isInt() || length.isInt64() || length.isDouble())
                track.length = juce::jmax (0.0, (double) length / 1000.0);
            tracks.push_back (track);
        }
    return tracks;
}

bool hasDisc (const juce::var& medium, const juce::String& discId)
{
    if (const auto* discs = array (medium, "discs"))
        for (const auto& disc : *discs)
            if (discId.isNotEmpty() && text (disc, "id") == discId)
                return true;
    return false;
}

const juce::var* chooseMedium (const juce::Array<juce::var>& media, const juce::String& discId,
                               const std::vector<double>& lengths, int skip)
{
    const juce::var* chosen = nullptr;
    for (int i = 0; i < juce::jmin (media.size(), mostMedia); ++i)
        if (hasDisc (media.getReference (i), discId))
            chosen = &media.getReference (i); // the last one that carries the disc
    // Without a medium carrying the disc id, the medium with the same track count and the smallest
    // summed length difference wins, and a track of unknown length adds 1 second.
    if (chosen != nullptr)
        return chosen;

    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < juce::jmin (media.size(), mostMedia); ++i)
    {
        const auto tracks = mediumTracks (media.getReference (i), skip);
        if (tracks.size() != lengths.size())
            continue;
        double distance = 0.0;
        for (size_t t = 0; t < tracks.size(); ++t)
            distance += tracks[t].length > 0.0 ? std::abs (tracks[t].length - lengths[t]) : 1.0;
        // The strict comparison keeps the earlier medium on a tie; the result is null when no
        // medium has the right count.
        if (distance < best)
        {
            best = distance;
            chosen = &media.getReference (i);
        }
    }
    return chosen;
}

bool lengthsAgree (const std::vector<MusicBrainzTrack>& tracks, const std::vector<double>& lengths)
{
    if (tracks.size() != lengths.size())
        return false;
    size_t known = 0;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        if (tracks[i].length <= 0.0)
            continue;
        if (std::abs (tracks[i].length - lengths[i]) > lengthTolerance)
            return false;
        ++known;
    }
    // Unknown lengths never disagree, but at least half must be known: 10 tracks with 5 known
    // pass, and with 4 known they fail.
    return known * 2 >= lengths.size();
}
} // namespace

std::vector<MusicBrainzRelease> readMusicBrainzReleases (const juce::var& reply, const DiscToc& toc,
                                                         const juce::String& discId, bool fuzzy)
{
    std::vector<MusicBrainzRelease> result;
    const auto* releases = array (reply, "releases");
    if (releases == nullptr)
        return result;

    const auto lengths = discLengths (toc);
    const int skip = skippedTracks (toc);
    for (int r = 0; r < juce::jmin (releases->size(), mostReleases); ++r)
    {
        const auto& item = releases->getReference (r);
        MusicBrainzRelease release;
        release.id = text (item, "id");
        release.title = text (item, "title");
        release.date = text (item, "date");
        release.country = text (item, "country");
        release.artist = joinedCredit (item);
        release.hasFrontCover = (bool) item["cover-art-archive"]["front"];

        if (const auto* media = array (item, "media"))
        {
            // Counts every medium listed, at least 1, not only the first 200.
            release.discCount = juce::jmax (1, media->size());
            if (const auto* medium = chooseMedium (*media, discId, lengths, skip))
            {
                const auto& position = (*medium)["position"];
                // A missing or non-integer position falls back to 1.
                release.discPosition = position.isInt() || position.isInt64() ? juce::jmax (1, (int) position) : 1;
                release.tracks = mediumTracks (*medium, skip);
            }
        }

        if (fuzzy)
        {
            if (! lengthsAgree (release.tracks, lengths))
                continue;
        }
        else
        {
            // Extra trailing tracks are cut, so only a medium with fewer tracks than the disc has
            // audio tracks, or none chosen, drops the release.
            if (release.tracks.size() > lengths.size())
                release.tracks.resize (lengths.size());
            if (release.tracks.size() != lengths.size())
                continue;
        }
        result.push_back (std::move (release));
    }
    return result;
}
} // namespace zelvo

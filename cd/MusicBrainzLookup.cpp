#include "cd/MusicBrainzLookup.h"

#include "cd/MusicBrainzDiscId.h"
#include "cd/MusicBrainzReleases.h"
#include "library/Log.h"
#include <juce_graphics/juce_graphics.h>

namespace zelvo
{
namespace
{
juce::var parseJson (const MusicBrainzLookup::Reply& reply)
{
    if (! reply.isOk())
        return {};
    const auto parsed = juce::JSON::parse (reply.body.toString());
    return parsed.isObject() ? parsed : juce::var();
}

juce::StringPairArray lookupQuery()
{
    juce::StringPairArray query;
    query.set ("inc", "artist-credits recordings");
    query.set ("cdstubs", "no");
    query.set ("fmt", "json");
    return query;
}

bool isValidReleaseId (const juce::String& id)
{
    return id.isNotEmpty() && id.length() <= 64 && id.containsOnly ("0123456789abcdefABCDEF-");
}
} // namespace

MusicBrainzLookup::MusicBrainzLookup (Fetch mb, Fetch caa, std::function<void (int)> pauseFor)
    : musicBrainz (std::move (mb)), coverArt (std::move (caa)), pause (std::move (pauseFor))
{
}

MusicBrainzResult MusicBrainzLookup::lookUpDisc (const DiscToc& toc) const
{
    MusicBrainzResult result;
    const auto discId = musicBrainzDiscId (toc);
    if (discId.isEmpty())
        return result;

    const auto byId = musicBrainz ("/ws/2/discid/" + discId, lookupQuery());
    const auto byIdJson = parseJson (byId);
    if (byIdJson.isObject())
    {
        result.releases = readMusicBrainzReleases (byIdJson, toc, discId, false);
        if (! result.releases.empty())
            return result;
    }
    else if (byId.status != 404)
    {
        Log::info ("cd", "MusicBrainz could not be reached (status " + juce::String (byId.status) + ")");
        result.reached = false;
        return result;
    }

    if (pause)
        pause (pauseBetweenLookupsMs);
    juce::StringPairArray query;
    query.set ("toc", MusicBrainzDiscTable::of (toc).tocQuery());
    query.addArray (lookupQuery());
    const auto byToc = musicBrainz ("/ws/2/discid/-", query);
    const auto byTocJson = parseJson (byToc);
    result.byDiscId = false;
    if (byTocJson.isObject())
    {
        result.releases = readMusicBrainzReleases (byTocJson, toc, discId, true);
        return result;
    }
    result.reached = byToc.status == 400 || byToc.status == 404;
    return result;
}

std::optional<juce::MemoryBlock> MusicBrainzLookup::fetchFrontCover (const juce::String& releaseId) const
{
    // The id comes from a reply and becomes part of a path.
    if (! isValidReleaseId (releaseId))
        return std::nullopt;
    const auto reply = coverArt ("/release/" + releaseId + "/front-500", {});
    if (! reply.isOk() || reply.body.isEmpty())
        return std::nullopt;
    if (! juce::ImageFileFormat::loadFrom (reply.body.getData(), reply.body.getSize()).isValid())
        return std::nullopt;
    return reply.body;
}
} // namespace zelvo

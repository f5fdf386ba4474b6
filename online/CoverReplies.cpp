/*
 * Turns parsed JSON replies from the Deezer and iTunes Search services into cover candidates and
 * appends them to the caller's vector. Each reader first refuses a reply that is not a plain
 * object or that carries an "error" member. It then walks the result array in order and copies the
 * artist, title, album, length and image addresses. It keeps only hits whose large image address
 * passes webService::isWebAddress.
 */
#include "online/CoverReplies.h"

#include "online/JsonReply.h"
#include "online/WebService.h"

namespace zelvo::coverReplies
{
namespace
{
bool usableReply (const juce::var& reply)
{
    // A void var, which a failed request or parse leaves, fails the object test and so also counts
    // as unusable.
    return reply.isObject() && ! reply.isArray() && ! reply.hasProperty ("error");
}
} // namespace

bool readDeezer (const juce::var& reply, std::vector<CoverCandidate>& into)
{
    if (! usableReply (reply))
        return false;

    // A missing or non-array "data" member gives no hits, but the reply still counts as usable and
    // true is returned.
    for (const auto& hit : jsonReply::array (reply, "data"))
    {
        const auto album = jsonReply::object (hit, "album");
        CoverCandidate candidate;
        candidate.service = "Deezer";
        candidate.artist = jsonReply::text (jsonReply::object (hit, "artist"), "name");
        candidate.title = jsonReply::text (hit, "title");
        candidate.album = jsonReply::text (album, "title");
        candidate.duration = jsonReply::number (hit, "duration");
        candidate.imageUrl = jsonReply::text (album, "cover_xl");
        candidate.thumbnailUrl = jsonReply::text (album, "cover_medium");
        if (webService::isWebAddress (candidate.imageUrl))
            into.push_back (std::move (candidate));
    }
    return true;
}

bool readITunes (const juce::var& reply, std::vector<CoverCandidate>& into)
{
    if (! usableReply (reply))
        return false;

    for (const auto& hit : jsonReply::array (reply, "results"))
    {
        const auto artwork = jsonReply::text (hit, "artworkUrl100");
        CoverCandidate candidate;
        candidate.service = "iTunes";
        candidate.artist = jsonReply::text (hit, "artistName");
        candidate.title = jsonReply::text (hit, "trackName");
        candidate.album = jsonReply::text (hit, "collectionName");
        // iTunes gives milliseconds: 215000 becomes 215.0 seconds, and a missing member reads as
        // 0.
        candidate.duration = jsonReply::number (hit, "trackTimeMillis") / 1000.0;
        // When the address has no "100x100bb" in it, the large and thumbnail addresses both stay
        // the 100-pixel one.
        candidate.imageUrl = artwork.replace ("100x100bb", "600x600bb");
        candidate.thumbnailUrl = artwork.replace ("100x100bb", "250x250bb");
        if (webService::isWebAddress (candidate.imageUrl))
            into.push_back (std::move (candidate));
    }
    return true;
}

} // namespace zelvo::coverReplies

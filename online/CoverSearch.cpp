/*
 * Looks up a song's cover on Deezer and then on iTunes Search with one shared query, reads each
 * reply into candidates and ranks them with coverMatching. Each request goes through
 * ServiceRequest with the cover-search retry policy, and shouldStop can cut it short. A request or
 * parse that fails leaves a void reply, which the readers refuse; that marks the result incomplete
 * instead of ending the search. downloadCover then fetches the chosen candidate's image and falls
 * back to its thumbnail.
 */
#include "online/CoverSearch.h"

#include "online/CoverMatching.h"
#include "online/ImageDownload.h"
#include "online/JsonReply.h"
#include "online/ServiceRequest.h"

namespace zelvo::coverSearch
{
namespace
{
// Ten seconds, given to the cover-search retry policy for each of the two search requests.
constexpr int searchTimeoutMs = 10000;

// A failed request, or a body that is not valid JSON, comes back as a void var.
juce::var ask (WebService service, const juce::URL& address, const std::function<bool()>& shouldStop)
{
    const auto answer = ServiceRequest (service, RetryPolicy::coverSearch (searchTimeoutMs)).stoppingWhen (shouldStop).get (address);
    return answer.succeeded ? jsonReply::parse (answer.reply.body) : juce::var();
}

bool usableReply (const juce::var& reply)
{
    return reply.isObject() && ! reply.isArray() && ! reply.hasProperty ("error");
}
} // namespace

bool readDeezer (const juce::var& reply, std::vector<CoverCandidate>& into)
{
    if (! usableReply (reply))
        return false;

    for (const auto& hit : jsonReply::array (reply, "data"))
    {
        // The album title and both image addresses come from the nested "album" object; when it is
        // missing they read as empty.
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
        // Milliseconds to seconds: 215000 gives 215.0, and a missing member gives 0.
        candidate.duration = jsonReply::number (hit, "trackTimeMillis") / 1000.0;
        // When "100x100bb" is not in the address, the large and thumbnail addresses both stay the
        // 100-pixel one.
        candidate.imageUrl = artwork.replace ("100x100bb", "600x600bb");
        candidate.thumbnailUrl = artwork.replace ("100x100bb", "250x250bb");
        if (webService::isWebAddress (candidate.imageUrl))
            into.push_back (std::move (candidate));
    }
    return true;
}

CoverSearchResult search (const juce::String& artist, const juce::String& title, double lengthSeconds,
                          const std::function<bool()>& shouldStop)
{
    CoverSearchResult result;
    const auto query = coverMatching::searchQuery (artist, title);

    const auto deezer = ask (WebService::deezer,
                             webService::address (WebService::deezer, "/search").withParameter ("q", query).withParameter ("limit", "15"),
                             shouldStop);
    // A Deezer failure only marks the result incomplete; iTunes is still asked.
    if (! readDeezer (deezer, result.candidates))
        result.complete = false;

    // A stop between the two services returns the Deezer candidates as they were read, unranked,
    // without asking iTunes.
    if (shouldStop != nullptr && shouldStop())
    {
        result.complete = false;
        return result;
    }

    // Each service gives at most 15 hits, so ranking sees at most 30 candidates.
    const auto iTunes = ask (WebService::iTunes,
                             webService::address (WebService::iTunes, "/search")
                                 .withParameter ("term", query)
                                 .withParameter ("entity", "song")
                                 .withParameter ("limit", "15")
                                 .withParameter ("country", "GB"),
                             shouldStop);
    if (! readITunes (iTunes, result.candidates))
        result.complete = false;

    coverMatching::rank (result.candidates, artist, title, lengthSeconds);
    return result;
}

juce::MemoryBlock downloadCover (const CoverCandidate& candidate, int timeoutMs, const std::function<bool()>& shouldStop)
{
    // A service text other than exactly "iTunes" is fetched as Deezer.
    const auto service = candidate.service == "iTunes" ? WebService::iTunes : WebService::deezer;
    const auto policy = RetryPolicy::coverSearch (timeoutMs);
    auto bytes = downloadImage (candidate.imageUrl, service, policy, shouldStop);
    // The thumbnail is tried only when the large image gave nothing, a thumbnail address exists
    // and no stop was asked for. A stop during the first download therefore ends the call with
    // empty bytes.
    if (bytes.isEmpty() && candidate.thumbnailUrl.isNotEmpty() && (shouldStop == nullptr || ! shouldStop()))
        bytes = downloadImage (candidate.thumbnailUrl, service, policy, shouldStop);
    return bytes;
}
} // namespace zelvo::coverSearch

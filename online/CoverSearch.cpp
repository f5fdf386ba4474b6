#include "online/CoverSearch.h"

#include "online/CoverMatching.h"
#include "online/CoverReplies.h"
#include "online/ImageDownload.h"
#include "online/JsonReply.h"
#include "online/ServiceRequest.h"

namespace zelvo::coverSearch
{
namespace
{
constexpr int searchTimeoutMs = 10000;

juce::var ask (WebService service, const juce::URL& address, const std::function<bool()>& shouldStop)
{
    const auto answer = ServiceRequest (service, RetryPolicy::coverSearch (searchTimeoutMs)).stoppingWhen (shouldStop).get (address);
    return answer.succeeded ? jsonReply::parse (answer.reply.body) : juce::var();
}

} // namespace

CoverSearchResult search (const juce::String& artist, const juce::String& title, double lengthSeconds,
                          const std::function<bool()>& shouldStop)
{
    CoverSearchResult result;
    const auto query = coverMatching::searchQuery (artist, title);

    const auto deezer = ask (WebService::deezer,
                             webService::address (WebService::deezer, "/search").withParameter ("q", query).withParameter ("limit", "15"),
                             shouldStop);
    if (! coverReplies::readDeezer (deezer, result.candidates))
        result.complete = false;

    if (shouldStop != nullptr && shouldStop())
    {
        result.complete = false;
        return result;
    }

    const auto iTunes = ask (WebService::iTunes,
                             webService::address (WebService::iTunes, "/search")
                                 .withParameter ("term", query)
                                 .withParameter ("entity", "song")
                                 .withParameter ("limit", "15")
                                 .withParameter ("country", "GB"),
                             shouldStop);
    if (! coverReplies::readITunes (iTunes, result.candidates))
        result.complete = false;

    coverMatching::rank (result.candidates, artist, title, lengthSeconds);
    return result;
}

juce::MemoryBlock downloadCover (const CoverCandidate& candidate, int timeoutMs, const std::function<bool()>& shouldStop)
{
    const auto service = candidate.service == "iTunes" ? WebService::iTunes : WebService::deezer;
    const auto policy = RetryPolicy::coverSearch (timeoutMs);
    auto bytes = downloadImage (candidate.imageUrl, service, policy, shouldStop);
    if (bytes.isEmpty() && candidate.thumbnailUrl.isNotEmpty() && (shouldStop == nullptr || ! shouldStop()))
        bytes = downloadImage (candidate.thumbnailUrl, service, policy, shouldStop);
    return bytes;
}
} // namespace zelvo::coverSearch

/*
 * Looks a disc up at MusicBrainz and fetches front covers through two Fetch functions, so the
 * network can be replaced. lookUpDisc asks by disc id first. If that gives no fitting release, or
 * a 404, it pauses and asks by table of contents, reading the first reply in exact mode and the
 * second in fuzzy mode. overTheWeb builds both Fetch functions on ServiceRequest, each with its
 * service's retry policy, plus a pause that watches the stop flag.
 */
#include "cd/MusicBrainzLookup.h"

#include "cd/MusicBrainzDiscId.h"
#include "cd/MusicBrainzReleases.h"
#include "core/Log.h"
#include "online/ImageDownload.h"
#include "online/ServiceRequest.h"

namespace zelvo
{
namespace
{
// An unanswered request, a status other than 200, or a body that is not a JSON object all give a
// void var.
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

// Only hex digits and hyphens, up to 64 characters, so a slash, "?" or "." in the id fails the
// check.
bool isValidReleaseId (const juce::String& id)
{
    return id.isNotEmpty() && id.length() <= 64 && id.containsOnly ("0123456789abcdefABCDEF-");
}
MusicBrainzLookup::Fetch fetchFrom (WebService service, std::function<bool()> shouldStop)
{
    return [service, shouldStop] (const juce::String& path, const juce::StringPairArray& query)
    {
        auto address = webService::address (service, path);
        // Parameters are added in the array's order; the table-of-contents query puts "toc" before
        // the shared ones.
        for (int i = 0; i < query.size(); ++i)
            address = address.withParameter (query.getAllKeys()[i], query.getAllValues()[i]);

        const bool cover = service == WebService::coverArtArchive;
        // Cover requests get a byte cap and the decodesAsImage check on the body; MusicBrainz
        // requests get neither.
        ServiceRequest request (service, cover ? RetryPolicy::coverArtArchive() : RetryPolicy::musicBrainz());
        request.stoppingWhen (shouldStop);
        if (cover)
            request.withMaxBytes (WebRequest::maxImageBytes).acceptingBodyWhen (decodesAsImage);

        MusicBrainzLookup::Reply reply;
        // An empty address returns with answered false, which isOk reports as a failure.
        if (address.isEmpty())
            return reply;
        const auto answer = request.get (address);
        reply.answered = answer.succeeded;
        reply.status = answer.reply.status;
        // The status is copied either way, so lookUpDisc can tell a 404 from other failures; the
        // body is kept only on success.
        if (answer.succeeded)
            reply.body = answer.reply.body;
        return reply;
    };
}
} // namespace

MusicBrainzLookup MusicBrainzLookup::overTheWeb (std::function<bool()> shouldStop)
{
    // Sleeps in 20 ms steps and checks shouldStop after each one, so stopping cuts an 1100 ms
    // pause short within about one step.
    auto pause = [shouldStop] (int ms)
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
        while (juce::Time::getMillisecondCounterHiRes() < until && ! (shouldStop && shouldStop()))
            juce::Thread::sleep (20);
    };
    return MusicBrainzLookup (fetchFrom (WebService::musicBrainz, shouldStop),
                              fetchFrom (WebService::coverArtArchive, shouldStop), pause);
}

MusicBrainzLookup::MusicBrainzLookup (Fetch mb, Fetch caa, std::function<void (int)> pauseFor)
    : musicBrainz (std::move (mb)), coverArt (std::move (caa)), pause (std::move (pauseFor))
{
}

MusicBrainzResult MusicBrainzLookup::lookUpDisc (const DiscToc& toc) const
{
    MusicBrainzResult result;
    const auto discId = musicBrainzDiscId (toc);
    // Without audio tracks the result has no releases, and reached and byDiscId stay true.
    if (discId.isEmpty())
        return result;

    const auto byId = musicBrainz ("/ws/2/discid/" + discId, lookupQuery());
    const auto byIdJson = parseJson (byId);
    // A disc-id reply that parses but has no fitting release falls through to the second lookup,
    // and so does a 404.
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

    // The pause may be an empty function, in which case no wait happens.
    if (pause)
        pause (pauseBetweenLookupsMs);
    juce::StringPairArray query;
    query.set ("toc", MusicBrainzDiscTable::of (toc).tocQuery());
    query.addArray (lookupQuery());
    const auto byToc = musicBrainz ("/ws/2/discid/-", query);
    const auto byTocJson = parseJson (byToc);
    // byDiscId turns false once the second lookup is made, even if it then fails.
    result.byDiscId = false;
    if (byTocJson.isObject())
    {
        result.releases = readMusicBrainzReleases (byTocJson, toc, discId, true);
        return result;
    }
    // 400 and 404 count as an answer with nothing found; any other failure marks the service as
    // unreached.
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
    // Checked again here because coverArt can be any Fetch given to the constructor.
    if (! decodesAsImage (reply.body))
        return std::nullopt;
    return reply.body;
}
} // namespace zelvo

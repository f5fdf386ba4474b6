/*
 * Implements the Deezer and iTunes search test servers. Both servers' handlers call answer with a
 * flag that picks the service. For any path but /search it serves the image registered there; for
 * /search it returns a status set by the test, a fixed Deezer body, or the registered hits whose
 * title occurs in the query, in each service's JSON layout. Every setter and every call to answer
 * holds the same mutex while it reads or changes the hits, images, statuses and body.
 */
#include "online/StandInCoverServices.h"

#include <juce_core/juce_core.h>

namespace zelvo::test
{
namespace
{
// Builds a JSON object from name and value pairs. release() hands the DynamicObject to the var,
// which keeps it alive by reference count.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto o = std::make_unique<juce::DynamicObject>();
    for (const auto& [name, value] : members)
        o->setProperty (name, value);
    return juce::var (o.release());
}

juce::String text (const std::string& s)
{
    // Reads the std::string as UTF-8 into a juce::String.
    return juce::String::fromUTF8 (s.c_str());
}
} // namespace

StandInCoverServices::StandInCoverServices()
{
    // The handlers capture this. Both servers are members, so they go away together with the
    // object whose answer they call.
    deezer.setHandler ([this] (const HttpRequest& r) { return answer (true, r); });
    iTunes.setHandler ([this] (const HttpRequest& r) { return answer (false, r); });
}

void StandInCoverServices::addDeezerHit (const Hit& hit)
{
    const std::lock_guard<std::mutex> guard (lock);
    deezerHits.push_back (hit);
}

void StandInCoverServices::addITunesHit (const Hit& hit)
{
    const std::lock_guard<std::mutex> guard (lock);
    iTunesHits.push_back (hit);
}

void StandInCoverServices::serveImage (const std::string& path, const std::string& bytes)
{
    const std::lock_guard<std::mutex> guard (lock);
    images[path] = bytes;
}

void StandInCoverServices::setSearchStatus (int deezerStatus, int iTunesStatus)
{
    const std::lock_guard<std::mutex> guard (lock);
    deezerSearchStatus = deezerStatus;
    iTunesSearchStatus = iTunesStatus;
}

void StandInCoverServices::setDeezerBody (const std::string& body)
{
    const std::lock_guard<std::mutex> guard (lock);
    deezerBody = body;
}

HttpReply StandInCoverServices::answer (bool isDeezer, const HttpRequest& request)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Any path other than /search is looked up among the served images. They are always labelled
    // image/jpeg, and an unknown path gets 404.
    if (request.path != "/search")
    {
        const auto image = images.find (request.path);
        return image != images.end() ? HttpReply::bytes (image->second, "image/jpeg") : HttpReply::withStatus (404);
    }

    const auto status = isDeezer ? deezerSearchStatus : iTunesSearchStatus;
    // A status other than 200 comes with a Deezer-style error body, or with {} for iTunes.
    if (status != 200)
        return HttpReply::withStatus (status, isDeezer ? R"({"error":{"type":"Exception","code":4}})" : "{}");
    // The fixed Deezer body replaces the hits, but only while the search status is 200.
    if (isDeezer && ! deezerBody.empty())
        return HttpReply::json (deezerBody);

    // Deezer's query is read from q and iTunes's from term, lower-cased for matching.
    const auto query = text (request.param (isDeezer ? "q" : "term")).toLowerCase();
    const auto& server = isDeezer ? deezer : iTunes;
    juce::Array<juce::var> hits;
    for (const auto& hit : isDeezer ? deezerHits : iTunesHits)
    {
        if (! query.contains (text (hit.title).toLowerCase().upToFirstOccurrenceOf ("(", false, false).trim()))
            continue;
        // An image starting with "http" is used as given. Otherwise it is a path on the answering
        // service's own server.
        const auto image = hit.image.rfind ("http", 0) == 0 ? hit.image : server.address() + hit.image;
        if (isDeezer)
            hits.add (object ({ { "title", text (hit.title) }, { "duration", hit.seconds },
                                { "artist", object ({ { "name", text (hit.artist) } }) },
                                { "album", object ({ { "title", text (hit.album) }, { "cover_xl", text (image) },
                                                     { "cover_medium", text (image + "?small") } }) } }));
        else
            hits.add (object ({ { "artistName", text (hit.artist) }, { "trackName", text (hit.title) },
                                { "collectionName", text (hit.album) }, { "trackTimeMillis", hit.seconds * 1000.0 },
                                { "artworkUrl100", text (image) } }));
    }

    // Deezer wraps the hits as data with a total, and iTunes as results with a resultCount.
    const auto body = isDeezer ? object ({ { "data", hits }, { "total", hits.size() } })
                               : object ({ { "resultCount", hits.size() }, { "results", hits } });
    return HttpReply::json (juce::JSON::toString (body, true).toStdString());
}
} // namespace zelvo::test

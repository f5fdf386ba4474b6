/*
 * Resolves each service's base address. An environment variable overrides the public default; a
 * value that fails the checks gives an empty base, so address() gives an empty URL and the service
 * is not requested. The bad variable is logged once per service under a mutex, and its value is
 * never logged. Scheme and host are found by plain string splitting, not by a URL parser.
 */
#include "online/WebService.h"

#include "core/Log.h"

#include <cstdlib>
#include <mutex>
#include <set>

namespace zelvo::webService
{
namespace
{
juce::String schemeOf (const juce::String& address)
{
    return address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
}

juce::String hostAndPortOf (const juce::String& address)
{
    const auto rest = address.fromFirstOccurrenceOf ("://", false, false);
    return rest.upToFirstOccurrenceOf ("/", false, false)
        .upToFirstOccurrenceOf ("?", false, false)
        .upToFirstOccurrenceOf ("#", false, false);
}

bool isUsableBase (const juce::String& address)
{
    if (! isWebAddress (address))
        return false;

    // Query keys and fragments belong to the requests, not to the base.
    return ! address.containsAnyOf ("?#") && ! address.containsAnyOf (" \t\r\n");
}

// Each bad variable is reported once, not on every request.
void warnOnce (WebService service, const juce::String& value)
{
    // Function-level statics shared by every thread; insert() reports false for a service already
    // warned about.
    static std::mutex lock;
    static std::set<int> warned;
    const std::lock_guard<std::mutex> guard (lock);
    if (! warned.insert ((int) service).second)
        return;

    juce::ignoreUnused (value); // may hold credentials of a private mirror
    Log::warning ("online", juce::String (environmentVariable (service))
                                + " is not an http or https address; " + name (service) + " is not reached");
}
} // namespace

juce::String name (WebService service)
{
    switch (service)
    {
        case WebService::lrcLib: return "LRCLIB";
        case WebService::deezer: return "Deezer";
        case WebService::iTunes: return "iTunes";
        case WebService::lastFm: return "Last.fm";
        case WebService::musicBrainz: return "MusicBrainz";
        case WebService::coverArtArchive: return "Cover Art Archive";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

const char* environmentVariable (WebService service)
{
    switch (service)
    {
        case WebService::lrcLib: return "ZELVO_LRCLIB_URL";
        case WebService::deezer: return "ZELVO_DEEZER_URL";
        case WebService::iTunes: return "ZELVO_ITUNES_URL";
        case WebService::lastFm: return "ZELVO_LASTFM_URL";
        case WebService::musicBrainz: return "ZELVO_MUSICBRAINZ_URL";
        case WebService::coverArtArchive: return "ZELVO_COVERART_URL";
    }
    return "";
}

juce::String publicAddress (WebService service)
{
    switch (service)
    {
        case WebService::lrcLib: return "https://lrclib.net";
        case WebService::deezer: return "https://api.deezer.com";
        case WebService::iTunes: return "https://itunes.apple.com";
        case WebService::lastFm: return "https://ws.audioscrobbler.com";
        case WebService::musicBrainz: return "https://musicbrainz.org";
        case WebService::coverArtArchive: return "https://coverartarchive.org";
    }
    return {};
}

juce::String baseAddress (WebService service)
{
    // Read anew on every call, not cached.
    const char* value = std::getenv (environmentVariable (service));
    // Trimmed, so a value of only white space counts as unset and the public address is used.
    const auto given = juce::String::fromUTF8 (value != nullptr ? value : "").trim();
    if (given.isEmpty())
        return publicAddress (service);

    if (! isUsableBase (given))
    {
        warnOnce (service, given);
        return {};
    }

    auto base = given;
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base;
}

juce::URL address (WebService service, const juce::String& path)
{
    const auto base = baseAddress (service);
    if (base.isEmpty())
        return {};
    // The path is appended as it stands; it supplies its own leading "/".
    return juce::URL (base + path);
}

bool isWebAddress (const juce::String& address)
{
    const auto scheme = schemeOf (address);
    if (scheme != "http" && scheme != "https")
        return false;

    const auto host = hostAndPortOf (address);
    return host.isNotEmpty() && ! host.startsWithChar (':') && ! host.containsAnyOf (" \t\r\n\\");
}
} // namespace zelvo::webService

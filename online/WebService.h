#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The web services the program talks to. Each has a base address (scheme,
    host, optional port and optional path prefix) that defaults to the public
    service and can be replaced for the whole program by an environment
    variable, so that a test or a private mirror receives every request. */
enum class WebService
{
    lrcLib,
    deezer,
    iTunes,
    lastFm,
    musicBrainz,
    coverArtArchive
};

namespace webService
{
/** The service's name for log lines: "LRCLIB", "Deezer"... */
juce::String name (WebService service);

/** The variable that replaces the service's address: ZELVO_LRCLIB_URL,
    ZELVO_DEEZER_URL, ZELVO_ITUNES_URL, ZELVO_LASTFM_URL,
    ZELVO_MUSICBRAINZ_URL, ZELVO_COVERART_URL. */
const char* environmentVariable (WebService service);

/** The public address the service is reached at when no variable is set. */
juce::String publicAddress (WebService service);

/** The address in use: the variable's value when it is set and not empty,
    else the public address; no trailing "/". Empty when the variable holds
    something that is not an http or https address with a host and no query
    (then the service is not reached at all rather than reached somewhere
    the user did not mean). */
juce::String baseAddress (WebService service);

/** The base address followed by the path (which begins with "/"); an empty
    URL when the base address is not usable. */
juce::URL address (WebService service, const juce::String& path);

/** True for an address of the form a service reply may point the program
    at: http or https with a host. */
bool isWebAddress (const juce::String& address);
} // namespace webService
} // namespace zelvo

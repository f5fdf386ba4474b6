/*
 * Checks how each online service's address is chosen and checked. Every service has its own
 * environment variable and an https public address, which is the base while the variable is unset.
 * A variable replaces the base only when it holds a plain http or https address, paths are joined
 * after any prefix, and addresses taken from replies must be http or https with a host.
 */
#include "online/UserAgent.h"
#include "online/WebService.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <set>

namespace zelvo
{
namespace
{
// The services looped over below. One missing here also loses its name from the set, so the exact
// comparison of names would fail.
const WebService allServices[] = { WebService::lrcLib, WebService::deezer, WebService::iTunes,
                                   WebService::lastFm, WebService::musicBrainz, WebService::coverArtArchive };
}

TEST (WebService, EachServiceHasItsOwnVariableAndAPublicHttpsAddress)
{
    test::ScopedEnvironment env;
    // A set, so two services sharing one variable would leave fewer than six names and fail the
    // comparison.
    std::set<std::string> names;
    for (auto s : allServices)
    {
        // Unset so that baseAddress falls back to the public address, which the equality below
        // expects.
        env.unset (webService::environmentVariable (s));
        names.insert (webService::environmentVariable (s));
        EXPECT_TRUE (webService::publicAddress (s).startsWith ("https://"));
        EXPECT_EQ (webService::baseAddress (s), webService::publicAddress (s));
    }
    EXPECT_EQ (names, (std::set<std::string> { "ZELVO_LRCLIB_URL", "ZELVO_DEEZER_URL", "ZELVO_ITUNES_URL",
                                               "ZELVO_LASTFM_URL", "ZELVO_MUSICBRAINZ_URL", "ZELVO_COVERART_URL" }));
}

TEST (WebService, TheVariableReplacesTheBaseAddress)
{
    struct Case
    {
        const char* value;
        const char* expectedBase; // empty: the service is not reached
    };
    // A trailing slash is dropped and surrounding spaces are trimmed. An empty value falls back to
    // the public address. No scheme, a non-http scheme, no host or a query gives an empty base.
    const Case cases[] = {
        { "http://127.0.0.1:8123", "http://127.0.0.1:8123" },
        { "http://127.0.0.1:8123/", "http://127.0.0.1:8123" },
        { "https://mirror.example/lrclib/", "https://mirror.example/lrclib" },
        { "  http://localhost:9  ", "http://localhost:9" },
        { "", "https://lrclib.net" },
        { "ftp://127.0.0.1", "" },
        { "file:///etc", "" },
        { "127.0.0.1:8123", "" },
        { "http://", "" },
        { "http://127.0.0.1:8123/?x=1", "" },
    };

    for (const auto& c : cases)
    {
        // A fresh environment per case, so no value carries into the next.
        test::ScopedEnvironment env;
        env.set ("ZELVO_LRCLIB_URL", c.value);
        EXPECT_EQ (webService::baseAddress (WebService::lrcLib), juce::String (c.expectedBase)) << c.value;
    }
}

TEST (WebService, PathsFollowThePrefix)
{
    test::ScopedEnvironment env;
    env.set ("ZELVO_LASTFM_URL", "http://127.0.0.1:5000/prefix/");
    EXPECT_EQ (webService::address (WebService::lastFm, "/2.0/").toString (true), "http://127.0.0.1:5000/prefix/2.0/");

    env.set ("ZELVO_LASTFM_URL", "gopher://x");
    // A refused variable gives an empty address, not the public one.
    EXPECT_TRUE (webService::address (WebService::lastFm, "/2.0/").isEmpty());
}

TEST (WebService, OnlyHttpAndHttpsAddressesFromRepliesAreFetched)
{
    EXPECT_TRUE (webService::isWebAddress ("https://cdn.example/x/100x100bb.jpg"));
    // The scheme is matched regardless of case. Below, a scheme-relative address, an empty host
    // and a port without a host are refused as well.
    EXPECT_TRUE (webService::isWebAddress ("HTTP://127.0.0.1:80/a"));
    for (auto bad : { "", "file:///home/user/.ssh/id_rsa", "javascript:alert(1)", "ftp://host/x.jpg",
                      "data:image/png;base64,AAAA", "//host/x.jpg", "http:///x", "https://:80/x", "/etc/passwd" })
        EXPECT_FALSE (webService::isWebAddress (bad)) << bad;
}

TEST (WebService, UserAgentLines)
{
    const juce::String address (userAgent::productWebAddress);
    EXPECT_EQ (userAgent::headerLine (WebService::lrcLib), "User-Agent: ZELVO/1.0 (" + address + ")");
    EXPECT_EQ (userAgent::headerLine (WebService::deezer), "User-Agent: ZELVO/1.0 (" + address + ")");
    EXPECT_EQ (userAgent::headerLine (WebService::iTunes), "User-Agent: ZELVO/1.0 (" + address + ")");
    // The MusicBrainz and Cover Art Archive lines put spaces inside the parentheses, and the
    // Last.fm line has no address.
    EXPECT_EQ (userAgent::headerLine (WebService::musicBrainz), "User-Agent: ZELVO/1.0 ( " + address + " )");
    EXPECT_EQ (userAgent::headerLine (WebService::coverArtArchive), "User-Agent: ZELVO/1.0 ( " + address + " )");
    EXPECT_EQ (userAgent::headerLine (WebService::lastFm), "User-Agent: ZELVO/1.0");
}
} // namespace zelvo

/*
 * Implements the Last.fm test server. Only /2.0/ with format=json and the known api_key gets past
 * the first checks. track.getSimilar then answers a fixed list unsigned. Every other method needs
 * a POST whose api_sig matches an MD5 over its parameters and the shared secret.
 * auth.getMobileSession checks the password and hands out the session key, and the remaining
 * methods require that key in sk. Scrobble replies are taken one at a time, under the lock, from a
 * queue the test scripts.
 */
#include "online/StandInLastFm.h"

#include "online/LastFm.h"
#include "support/WaitFor.h"

#include <juce_cryptography/juce_cryptography.h>

namespace zelvo::test
{
namespace
{
/** The signature as Last.fm checks it: names in byte order, each followed by its value, then the secret. */
std::string expectedSignature (const HttpRequest& request)
{
    std::string text;
    // std::map iterates keys in byte order, which is the order the signature covers. api_sig and
    // format are left out of it.
    for (const auto& [name, value] : request.params) // std::map: byte order
        if (name != "api_sig" && name != "format")
            text += name + value;
    text += StandInLastFm::secret;
    // The digest is the lower-hex MD5 of the joined text. For example, api_key=k and method=m sign
    // "api_keykmethodm" followed by the secret.
    return juce::MD5 (text.data(), text.size()).toHexString().toStdString();
}

HttpReply error (int code, const std::string& message)
{
    // Error 29 is sent with HTTP 429 and every other code with 400, always with a JSON error body.
    return HttpReply::json ("{\"error\":" + std::to_string (code) + ",\"message\":\"" + message + "\"}", code == 29 ? 429 : 400);
}
} // namespace

StandInLastFm::StandInLastFm()
{
    server.setHandler ([this] (const HttpRequest& r) { return answer (r); });
}

bool StandInLastFm::logIn (LastFm& client)
{
    bool answered = false, succeeded = false;
    // The callback records whether an answer came and whether it succeeded.
    client.login ("listener", password, [&] (bool ok, const juce::String&) { answered = true; succeeded = ok; });
    // The result is false if no answer comes before waitUntil gives up, or if the login failed.
    return waitUntil ([&] { return answered; }) && succeeded;
}

void StandInLastFm::scriptScrobbles (std::vector<int> replies)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Replaces any replies still queued from earlier scripting.
    scrobbleReplies.assign (replies.begin(), replies.end());
}

std::vector<HttpRequest> StandInLastFm::calls (const std::string& method) const
{
    std::vector<HttpRequest> matching;
    // Keeps the /2.0/ requests whose method parameter matches, in the order the server logged
    // them.
    for (const auto& r : server.requestsTo ("/2.0/"))
        if (r.param ("method") == method)
            matching.push_back (r);
    return matching;
}

std::vector<HttpRequest> StandInLastFm::scrobbles() const
{
    // Returns every logged /2.0/ request whose method is track.scrobble, whatever reply it got.
    return calls ("track.scrobble");
}

HttpReply StandInLastFm::answer (const HttpRequest& request)
{
    // The checks run in a fixed order: path and format, then the key, the unsigned getSimilar, the
    // signature, the login and finally the session key. Each one refuses before the next is looked
    // at.
    if (request.path != "/2.0/" || request.param ("format") != "json")
        return HttpReply::withStatus (404);
    if (request.param ("api_key") != apiKey)
        return error (10, "Invalid API key - You must be granted a valid key by last.fm");

    const auto method = request.param ("method");
    // This is answered before the signature check, so a GET without api_sig works. The list gives
    // match once as a number and once as a string, and one track has no artist.
    if (method == "track.getSimilar")
        return HttpReply::json (R"({"similartracks":{"track":[
            {"name":"First","match":1,"artist":{"name":"Artist A"}},
            {"name":"Second","match":"0.25","artist":{"name":"Artist B"}},
            {"name":"No artist"}],"@attr":{"artist":"x"}}})");

    // A GET fails here even when its signature is right.
    if (request.method != "POST" || request.param ("api_sig") != expectedSignature (request))
        return error (13, "Invalid method signature supplied");

    if (method == "auth.getMobileSession")
    {
        if (request.param ("password") != password)
            return error (4, "Authentication Failed - You do not have permissions to access the service");
        return HttpReply::json (std::string (R"({"session":{"subscriber":0,"name":")") + request.param ("username")
                                + R"(","key":")" + sessionKey + "\"}}");
    }

    // Every method past the login needs the session key that auth.getMobileSession gave out.
    if (request.param ("sk") != sessionKey)
        return error (9, "Invalid session key - Please re-authenticate");

    if (method == "track.updateNowPlaying")
        return HttpReply::json (R"({"nowplaying":{"ignoredMessage":{"code":"0","#text":""}}})");

    if (method == "track.scrobble")
    {
        // An empty queue leaves reply at 0, so unscripted scrobbles succeed.
        int reply = 0;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (! scrobbleReplies.empty())
            {
                reply = scrobbleReplies.front();
                scrobbleReplies.pop_front();
            }
        }
        // A negative entry hangs up with no reply, and a positive one is sent as that error code.
        // For example, 29 arrives as HTTP 429.
        if (reply < 0)
        {
            HttpReply dropped;
            dropped.fault = HttpReply::Fault::hangUp;
            return dropped;
        }
        if (reply > 0)
            return error (reply, "Scripted failure");
        return HttpReply::json (R"({"scrobbles":{"@attr":{"accepted":1,"ignored":0}}})");
    }

    // Any other method, signed and with a session, gets error 3.
    return error (3, "Invalid Method - No method with that name in this package");
}
} // namespace zelvo::test

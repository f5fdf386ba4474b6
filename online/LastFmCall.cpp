/*
 * Builds one Last.fm API call. Parameters collect in a byte-ordered map through chained `with`
 * calls, and `address` turns them into the service URL. When a secret is given, `address` adds an
 * MD5 signature, then appends format=json last so that it stays outside the signature. `post` and
 * `get` send that URL through ServiceRequest with the Last.fm retry policy and parse the body as
 * JSON, giving a void var when the request did not succeed.
 */
#include "online/LastFmCall.h"

#include "online/JsonReply.h"

#include <juce_cryptography/juce_cryptography.h>

namespace zelvo
{
// method and api_key go in as ordinary parameters, so they are ordered and signed along with the
// rest.
LastFmCall::LastFmCall (const juce::String& method, const juce::String& apiKey)
{
    with ("method", method);
    with ("api_key", apiKey);
}

LastFmCall& LastFmCall::with (const juce::String& name, const juce::String& value)
{
    // A repeated name overwrites the earlier value; the map keeps one value per name.
    params[name.toStdString()] = value;
    return *this;
}

LastFmCall& LastFmCall::withIfNotEmpty (const juce::String& name, const juce::String& value)
{
    return value.isNotEmpty() ? with (name, value) : *this;
}

juce::String LastFmCall::signature (const std::map<std::string, juce::String>& parameters, const juce::String& secret)
{
    juce::String text;
    // The map iterates in byte order of the names, which is the order the signature is built in;
    // e.g. api_key comes before method, which comes before sk, and upper-case names sort before
    // lower-case ones.
    for (const auto& [name, value] : parameters)
        text << juce::String::fromUTF8 (name.c_str()) << value;
    text << secret;
    return juce::MD5 (text.toUTF8()).toHexString();
}

juce::URL LastFmCall::address (const juce::String& secret) const
{
    auto url = webService::address (WebService::lastFm, "/2.0/");
    // When webService gives no address, the empty URL is returned without any parameters.
    if (url.isEmpty())
        return url;

    for (const auto& [name, value] : params)
        url = url.withParameter (juce::String::fromUTF8 (name.c_str()), value);
    // api_sig is computed over params alone, so it never covers itself or the format parameter
    // added after it.
    if (secret.isNotEmpty())
        url = url.withParameter ("api_sig", signature (params, secret));
    return url.withParameter ("format", "json");
}

juce::var LastFmCall::post (const juce::String& secret, const std::function<bool()>& shouldStop) const
{
    const auto answer = ServiceRequest (WebService::lastFm, RetryPolicy::lastFm()).stoppingWhen (shouldStop).post (address (secret));
    return answer.succeeded ? jsonReply::parse (answer.reply.body) : juce::var();
}

juce::var LastFmCall::get (const std::function<bool()>& shouldStop) const
{
    const auto answer = ServiceRequest (WebService::lastFm, RetryPolicy::lastFm()).stoppingWhen (shouldStop).get (address ({}));
    return answer.succeeded ? jsonReply::parse (answer.reply.body) : juce::var();
}
} // namespace zelvo

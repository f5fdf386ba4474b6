#pragma once

#include "online/ServiceRequest.h"

#include <map>
#include <string>

namespace zelvo
{
/** One call of the Last.fm web service (API 2.0, JSON replies): its
    parameters in byte order of their names, the signature over them, and
    the reply. */
class LastFmCall
{
public:
    LastFmCall (const juce::String& method, const juce::String& apiKey);

    LastFmCall& with (const juce::String& name, const juce::String& value);
    /** Adds the parameter only when the value is not empty. */
    LastFmCall& withIfNotEmpty (const juce::String& name, const juce::String& value);

    /** The MD5 (lower-case hex) of every name followed by its value, in byte
        order of the names, then the shared secret. */
    static juce::String signature (const std::map<std::string, juce::String>& parameters, const juce::String& secret);

    /** The address with every parameter, the signature when `secret` is not
        empty, and format=json (which is not signed). */
    juce::URL address (const juce::String& secret) const;

    /** Signed and sent as a form-encoded POST: the reply parsed as JSON, void without one. */
    juce::var post (const juce::String& secret, const std::function<bool()>& shouldStop) const;
    /** Unsigned GET. */
    juce::var get (const std::function<bool()>& shouldStop) const;

    const std::map<std::string, juce::String>& parameters() const noexcept { return params; }

private:
    std::map<std::string, juce::String> params; // std::string keys compare byte by byte
};
} // namespace zelvo

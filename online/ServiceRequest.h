#pragma once

#include "online/RetryPolicy.h"
#include "online/WebRequest.h"
#include "online/WebService.h"

namespace zelvo
{
/** What a request to a service came to after its attempts. */
struct ServiceAnswer
{
    /** The last answer (or the lack of one). */
    WebReply reply;
    /** The answer is the one wanted: status 200 (any, for Last.fm) with a body
        within the cap that the caller's check accepts. */
    bool succeeded = false;
    /** Every attempt failed without a final answer: no connection, a
        time-out, or a status that says "later" (429, 5xx). The caller may
        tell the user the service is busy or out of reach. */
    bool unreachable = false;
    int attempts = 0;
};

/** A request to one of the program's services, repeated by the service's
    retry policy, with its User-Agent line, time-out and body cap. Blocks;
    for background threads. Pauses between attempts are cut short by the
    stop condition. */
class ServiceRequest
{
public:
    ServiceRequest (WebService service, RetryPolicy policy);

    ServiceRequest& withMaxBytes (size_t bytes);
    /** Thread-safe; ends the attempts and breaks off a running request. */
    ServiceRequest& stoppingWhen (std::function<bool()> condition);
    /** A status 200 body must also pass this check (an image must decode);
        a body that fails it is fetched once more, then given up. */
    ServiceRequest& acceptingBodyWhen (std::function<bool (const juce::MemoryBlock&)> check);

    ServiceAnswer get (const juce::URL& address) const;
    /** The URL's parameters go form-encoded in the body. */
    ServiceAnswer post (const juce::URL& address) const;

private:
    ServiceAnswer send (const juce::URL& address, bool asPost) const;
    /** False when the stop condition cut the pause short. */
    bool pause (int milliseconds) const;
    bool stopRequested() const { return shouldStop != nullptr && shouldStop(); }

    WebService service;
    RetryPolicy policy;
    size_t maxBytes = WebRequest::maxJsonBytes;
    std::function<bool()> shouldStop;
    std::function<bool (const juce::MemoryBlock&)> acceptBody;
};
} // namespace zelvo

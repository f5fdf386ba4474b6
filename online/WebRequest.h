#pragma once

#include "online/WebReply.h"

#include <functional>

namespace zelvo
{
/** One blocking HTTP request on JUCE's URL streams, for background threads.

    The answer must begin within the time-out; the body is read up to a cap
    (a larger one is refused, so a broken or hostile server cannot fill the
    memory) and must arrive within a bounded time. A stop condition, checked
    while the request waits, breaks it off. Only http and https addresses
    are requested. */
class WebRequest
{
public:
    /** The cap for replies read as JSON. */
    static constexpr size_t maxJsonBytes = (size_t) 4 << 20;
    /** The cap for downloaded images. */
    static constexpr size_t maxImageBytes = (size_t) 8 << 20;

    explicit WebRequest (juce::URL address);

    /** Sends the URL's parameters form-encoded in a POST body instead of the address. */
    WebRequest& asPost();
    WebRequest& withTimeout (int milliseconds);
    /** The one header line sent, such as "User-Agent: ZELVO/1.0". */
    WebRequest& withHeader (const juce::String& headerLine);
    WebRequest& withMaxBytes (size_t bytes);
    WebRequest& withRedirects (int count);
    /** Checked from another thread while the request waits; must be thread-safe. */
    WebRequest& stoppingWhen (std::function<bool()> condition);

    /** Blocks until the answer is in, the request failed or it was stopped. */
    WebReply send() const;

    bool stopRequested() const { return shouldStop != nullptr && shouldStop(); }
    const juce::URL& url() const noexcept { return address; }
    int timeoutMs() const noexcept { return timeout; }

private:
    juce::URL address;
    bool post = false;
    int timeout = 10000;
    juce::String header;
    size_t maxBytes = maxJsonBytes;
    int redirects = 5;
    std::function<bool()> shouldStop;
};
} // namespace zelvo

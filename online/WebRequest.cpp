#include "online/WebRequest.h"

#include "online/RequestWatchdog.h"
#include "online/WebService.h"

namespace zelvo
{
namespace
{
// After the answer has begun, the body may take this much longer than the
// time-out to arrive, and never less than a minute: enough for 8 MiB on a
// slow line, not enough for a server that trickles bytes to hold a thread.
double bodyAllowanceMs (int timeoutMs)
{
    return juce::jmax (60000.0, 4.0 * timeoutMs);
}

constexpr int readChunkBytes = 16384;
} // namespace

WebRequest::WebRequest (juce::URL url) : address (std::move (url)) {}

WebRequest& WebRequest::asPost()                          { post = true; return *this; }
WebRequest& WebRequest::withTimeout (int milliseconds)    { timeout = juce::jmax (1, milliseconds); return *this; }
WebRequest& WebRequest::withHeader (const juce::String& line) { header = line; return *this; }
WebRequest& WebRequest::withMaxBytes (size_t bytes)       { maxBytes = bytes; return *this; }
WebRequest& WebRequest::withRedirects (int count)         { redirects = juce::jmax (0, count); return *this; }
WebRequest& WebRequest::stoppingWhen (std::function<bool()> condition) { shouldStop = std::move (condition); return *this; }

WebReply WebRequest::send() const
{
    WebReply reply;
    if (! webService::isWebAddress (address.toString (false)) || stopRequested())
        return reply;

    juce::SharedResourcePointer<RequestWatchdog> watchdog;

    juce::WebInputStream stream (address, post);
    if (header.isNotEmpty())
        stream.withExtraHeaders (header);
    stream.withConnectionTimeout (timeout).withNumRedirectsToFollow (redirects);

    RequestWatchdog::Watch watch (*watchdog, stream, shouldStop);
    watch.setDeadline (juce::Time::getMillisecondCounterHiRes() + timeout);

    if (! stream.connect (nullptr) || watch.wasCancelled())
        return reply;

    reply.status = stream.getStatusCode();
    if (reply.status <= 0)
        return reply;

    watch.setDeadline (juce::Time::getMillisecondCounterHiRes() + timeout + bodyAllowanceMs (timeout));

    // A stated length above the cap is refused before any of it is read.
    const auto stated = stream.getTotalLength();
    if (stated > 0 && (juce::uint64) stated > (juce::uint64) maxBytes)
    {
        reply.answered = true;
        reply.oversized = true;
        return reply;
    }

    juce::MemoryOutputStream body;
    juce::HeapBlock<char> chunk (readChunkBytes);
    for (;;)
    {
        const auto wanted = (int) juce::jmin ((size_t) readChunkBytes, maxBytes + 1 - body.getDataSize());
        const auto got = stream.read (chunk.get(), wanted);
        if (got > 0)
            body.write (chunk.get(), (size_t) got);

        if (body.getDataSize() > maxBytes)
        {
            reply.answered = true;
            reply.oversized = true;
            return reply;
        }

        if (got < wanted)
            break;
    }

    // A body broken off by the server, the time limit or a stop is no answer.
    if (watch.wasCancelled() || stream.isError())
    {
        reply.status = 0;
        return reply;
    }

    reply.answered = true;
    reply.body = body.getMemoryBlock();
    return reply;
}
} // namespace zelvo

/*
 * Fetches an image from a service with a cap on the body's size, accepts the body only when it
 * decodes as an image, and returns the raw bytes rather than the decoded picture.
 */
#include "online/ImageDownload.h"

#include "metadata/ArtworkLoading.h"
#include "online/ServiceRequest.h"

namespace zelvo
{
bool decodesAsImage (const juce::MemoryBlock& bytes)
{
    return decodeImage (bytes).isValid();
}

juce::MemoryBlock downloadImage (const juce::String& address, WebService service, const RetryPolicy& policy,
                                 std::function<bool()> shouldStop)
{
    // An address that is not a web address gives empty bytes before any request is made.
    if (! webService::isWebAddress (address))
        return {};

    const auto answer = ServiceRequest (service, policy)
                            .withMaxBytes (WebRequest::maxImageBytes)
                            .stoppingWhen (std::move (shouldStop))
                            .acceptingBodyWhen (decodesAsImage)
                            .get (juce::URL (address));
    return answer.succeeded ? answer.reply.body : juce::MemoryBlock();
}
} // namespace zelvo

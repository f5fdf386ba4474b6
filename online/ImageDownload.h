#pragma once

#include "online/RetryPolicy.h"
#include "online/WebService.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace zelvo
{
/** Downloads an image whose address a service gave: only http and https
    addresses are fetched; the body is read up to WebRequest::maxImageBytes
    and counts only when it decodes as an image (a body that does not is
    fetched once more). The bytes come back as they were sent; empty on any
    failure. Blocks; for background threads. */
juce::MemoryBlock downloadImage (const juce::String& address, WebService service, const RetryPolicy& policy,
                                 std::function<bool()> shouldStop = {});

/** Whether the bytes decode as an image. */
bool decodesAsImage (const juce::MemoryBlock& bytes);
} // namespace zelvo

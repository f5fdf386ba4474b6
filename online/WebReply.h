#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** What came back from one web request. */
struct WebReply
{
    /** A status line and the whole body arrived. False when the server could
        not be reached, did not answer within the time-out, broke off the body,
        or the request was stopped. */
    bool answered = false;
    /** The HTTP status of the final answer (after redirects); 0 without one. */
    int status = 0;
    /** The body, when answered and not larger than the request's cap. */
    juce::MemoryBlock body;
    /** The body was larger than the cap; it was not kept. */
    bool oversized = false;

    bool isOk() const noexcept { return answered && status == 200 && ! oversized; }
};
} // namespace zelvo

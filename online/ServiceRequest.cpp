/*
 * Repeats a request through WebRequest under the service's retry policy. Each attempt's reply is
 * sorted: an oversized body ends everything at once; a wanted reply must pass the body check or
 * count as rejected; a status the policy gives up on ends without marking the service unreachable;
 * anything else marks it unreachable and pauses before the next attempt. The stop condition is
 * checked before every attempt and through every pause.
 */
#include "online/ServiceRequest.h"

#include "core/Log.h"
#include "online/UserAgent.h"

namespace zelvo
{
namespace
{
// Pauses sleep in slices this long, so a stop is noticed within about 50 ms.
constexpr int pauseSliceMs = 50;
// A second rejected body ends the attempts: the first one is fetched again, the second returns
// with succeeded still false.
constexpr int maxRejectedBodies = 2;
} // namespace

ServiceRequest::ServiceRequest (WebService s, RetryPolicy p) : service (s), policy (std::move (p)) {}

ServiceRequest& ServiceRequest::withMaxBytes (size_t bytes) { maxBytes = bytes; return *this; }
ServiceRequest& ServiceRequest::stoppingWhen (std::function<bool()> condition) { shouldStop = std::move (condition); return *this; }
ServiceRequest& ServiceRequest::acceptingBodyWhen (std::function<bool (const juce::MemoryBlock&)> check) { acceptBody = std::move (check); return *this; }

ServiceAnswer ServiceRequest::get (const juce::URL& address) const  { return send (address, false); }
ServiceAnswer ServiceRequest::post (const juce::URL& address) const { return send (address, true); }

bool ServiceRequest::pause (int milliseconds) const
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    for (;;)
    {
        if (stopRequested())
            return false;
        const auto left = end - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0)
            return true;
        // Sleeps the shorter of a slice and what is left: a 120 ms pause sleeps 50, 50, then 20.
        juce::Thread::sleep ((int) juce::jmin ((double) pauseSliceMs, left));
    }
}

ServiceAnswer ServiceRequest::send (const juce::URL& address, bool asPost) const
{
    ServiceAnswer answer;
    if (address.isEmpty())
        return answer; // the service's address is unusable; already logged

    WebRequest request (address);
    request.withTimeout (policy.timeoutMs)
        .withHeader (userAgent::headerLine (service))
        .withMaxBytes (maxBytes)
        .withRedirects (policy.maxRedirects)
        .stoppingWhen (shouldStop);
    if (asPost)
        request.asPost();

    int rejectedBodies = 0;
    for (int attempt = 1; attempt <= policy.maxAttempts; ++attempt)
    {
        if (stopRequested())
            return answer;

        // Records the last attempt made, whichever way the loop ends.
        answer.attempts = attempt;
        answer.reply = request.send();
        const auto& reply = answer.reply;
        // Reset on each attempt, so a final attempt that got an answer is not left marked
        // unreachable by earlier ones.
        answer.unreachable = false;

        if (reply.answered && reply.oversized)
        {
            // A body past the cap will be past it again.
            Log::warning ("online", webService::name (service) + " sent a reply larger than "
                                        + juce::String ((juce::int64) maxBytes) + " bytes; it was dropped");
            return answer;
        }

        const bool wanted = reply.answered && (policy.anyAnswerSucceeds || reply.status == 200);
        if (wanted)
        {
            if (acceptBody == nullptr || acceptBody (reply.body))
            {
                answer.succeeded = true;
                return answer;
            }
            if (++rejectedBodies >= maxRejectedBodies)
                return answer;
        }
        else if (reply.answered && policy.givesUpAt != nullptr && policy.givesUpAt (reply.status))
        {
            return answer;
        }
        else
        {
            answer.unreachable = true;
        }

        // With pauseAfterLastAttempt set, the last attempt is followed by its pause before the
        // loop ends.
        const bool last = attempt == policy.maxAttempts;
        if (last && ! policy.pauseAfterLastAttempt)
            break;

        const auto index = (size_t) attempt - 1;
        // Attempt n waits pausesMs[n - 1]: attempt 3 uses pausesMs[2]. Attempts past the list's
        // end retry without a pause.
        if (index < policy.pausesMs.size() && ! pause (policy.pausesMs[index]))
            return answer;
    }

    // Only the last attempt's outcome decides this log line.
    if (answer.unreachable)
        Log::info ("online", webService::name (service) + " could not be reached"
                                 + (answer.reply.status > 0 ? " (status " + juce::String (answer.reply.status) + ")" : juce::String()));
    return answer;
}
} // namespace zelvo

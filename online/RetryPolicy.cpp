/*
 * Defines the retry settings each web service uses. Every factory starts from the default
 * RetryPolicy and changes only the fields it needs, so unset fields such as maxRedirects keep
 * their defaults.
 */
#include "online/RetryPolicy.h"

namespace zelvo
{
RetryPolicy RetryPolicy::lrcLib()
{
    RetryPolicy p;
    p.timeoutMs = 10000;
    p.maxAttempts = 3;
    // Any status below 500 other than 429 ends the attempts; e.g. a 404 stops at once, while a 503
    // is retried.
    p.givesUpAt = [] (int status) { return status < 500 && status != 429; };
    p.pausesMs = { 1200, 2400, 3600 };
    p.pauseAfterLastAttempt = true;
    return p;
}

RetryPolicy RetryPolicy::coverSearch (int timeoutMs)
{
    RetryPolicy p;
    p.timeoutMs = timeoutMs;
    p.maxAttempts = 3;
    // Unlike lrcLib, here a 429 ends the attempts, while other statuses, including 5xx, are
    // retried.
    p.givesUpAt = [] (int status) { return status == 400 || status == 403 || status == 404 || status == 429; };
    p.pausesMs = { 400, 800, 1200 };
    return p;
}

RetryPolicy RetryPolicy::lastFm()
{
    RetryPolicy p;
    p.timeoutMs = 10000;
    p.maxAttempts = 1;
    // One attempt, and any answer counts as success, so error bodies still reach the caller to be
    // parsed.
    p.anyAnswerSucceeds = true;
    return p;
}

RetryPolicy RetryPolicy::musicBrainz()
{
    RetryPolicy p;
    p.timeoutMs = 12000;
    p.maxAttempts = 3;
    p.givesUpAt = [] (int status) { return status == 400 || status == 404; };
    p.pausesMs = { 1100, 2200, 3300 };
    p.pauseAfterLastAttempt = true;
    return p;
}

RetryPolicy RetryPolicy::coverArtArchive()
{
    RetryPolicy p;
    p.timeoutMs = 15000;
    p.maxAttempts = 2;
    p.maxRedirects = 5;
    // No pausesMs is set, so the second attempt follows the first at once.
    p.givesUpAt = [] (int status) { return status == 404; };
    return p;
}
} // namespace zelvo

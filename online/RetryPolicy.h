#pragma once

#include <functional>
#include <vector>

namespace zelvo
{
/** How requests to one service are timed and repeated: the time-out, how
    many attempts, which answers end the attempts at once, and how long to
    pause after a failed attempt. A status 200 answer succeeds (for Last.fm,
    any answer). */
struct RetryPolicy
{
    int timeoutMs = 10000;
    int maxAttempts = 1;
    int maxRedirects = 5;
    /** An answer with this status is final: no further attempt. */
    std::function<bool (int status)> givesUpAt;
    /** Pause after failed attempt n (1-based) is pausesMs[n - 1]; none past the end. */
    std::vector<int> pausesMs;
    /** Whether the pause also follows the last attempt (some services ask
        clients to hold back even after giving up). */
    bool pauseAfterLastAttempt = false;
    /** Every answer counts, whatever its status. */
    bool anyAnswerSucceeds = false;

    /** LRCLIB: 10 s; 200 succeeds; any status below 500 but 429 is final;
        no answer, 429 or 5xx pause 1.2 s × the attempt; 3 attempts, the last followed by its pause. */
    static RetryPolicy lrcLib();
    /** Deezer and iTunes searches and cover images: 400, 403, 404 and 429 are
        final; other failures pause 400, 800, 1,200 ms; 3 attempts. */
    static RetryPolicy coverSearch (int timeoutMs = 10000);
    /** Last.fm: 10 s, one attempt, any answer. */
    static RetryPolicy lastFm();
    /** MusicBrainz: 12 s; 400 and 404 final; pause 1.1 s × the attempt; 3 attempts, the last followed by its pause. */
    static RetryPolicy musicBrainz();
    /** Cover Art Archive: 15 s, 5 redirects; 404 final; a second attempt at once. */
    static RetryPolicy coverArtArchive();
};
} // namespace zelvo

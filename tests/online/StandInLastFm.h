#pragma once

#include "support/StandInHttpServer.h"

#include <deque>
#include <mutex>

namespace zelvo
{
class LastFm;
}

namespace zelvo::test
{
/** A stand-in for the Last.fm API root /2.0/: answers the calls the client
    makes, refuses those whose signature does not check out with the shared
    secret it knows (error 13), and replies to scrobbles as scripted. */
class StandInLastFm
{
public:
    static constexpr const char* apiKey = "test-api-key";
    static constexpr const char* secret = "test-shared-secret";
    static constexpr const char* sessionKey = "test-session-key-7f3a";
    static constexpr const char* password = "right-password";

    StandInLastFm();

    /** Logs the client in with the stand-in's password, running the message
        loop until the answer is in; whether it succeeded. */
    static bool logIn (LastFm& client);

    /** The next scrobbles are answered with these: an error code, 0 for
        success, or -1 for no answer (the connection is dropped). */
    void scriptScrobbles (std::vector<int> replies);

    /** The track.scrobble calls received and accepted, in order. */
    std::vector<HttpRequest> scrobbles() const;
    std::vector<HttpRequest> calls (const std::string& method) const;

    StandInHttpServer server;

private:
    HttpReply answer (const HttpRequest& request);

    mutable std::mutex lock;
    std::deque<int> scrobbleReplies;
};
} // namespace zelvo::test

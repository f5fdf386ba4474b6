#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelvo::test
{
/** One request as the stand-in server received it. */
struct HttpRequest
{
    std::string method;
    std::string path;  // without the query
    std::string query; // raw, without "?"
    /** Query parameters and, for form-encoded bodies, body parameters, decoded. */
    std::map<std::string, std::string> params;
    /** Header names in lower case. */
    std::map<std::string, std::string> headers;
    std::string body;
    /** juce::Time::getMillisecondCounterHiRes() when the request had arrived. */
    double arrivedMs = 0.0;

    std::string param (const std::string& name) const;
    bool hasParam (const std::string& name) const { return params.count (name) != 0; }
    std::string header (const std::string& lowerCaseName) const;
};

/** What the stand-in answers, and how it misbehaves. */
struct HttpReply
{
    enum class Fault
    {
        none,
        /** Close the connection without answering. */
        hangUp,
        /** State the whole body's length but send only its first half, then close. */
        truncateBody,
        /** Send the body a few bytes at a time (trickleBytes every trickleIntervalMs). */
        trickle
    };

    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    /** Wait this long before the status line. */
    int delayMs = 0;
    Fault fault = Fault::none;
    int trickleBytes = 1;
    int trickleIntervalMs = 100;

    static HttpReply json (const std::string& body, int status = 200);
    static HttpReply withStatus (int status, const std::string& body = "{}");
    static HttpReply bytes (const std::string& body, const std::string& contentType);
    static HttpReply redirect (const std::string& location, int status = 307);
};

/** A small HTTP/1.1 server on 127.0.0.1 (a port of its own) that answers
    each request with what the test's handler says, for tests of the
    program's web services. Each connection gets one answer and is closed.
    The handler runs on the server's threads, one call at a time. Every
    request is recorded. */
class StandInHttpServer
{
public:
    using Handler = std::function<HttpReply (const HttpRequest&)>;

    StandInHttpServer();
    explicit StandInHttpServer (Handler handler);
    ~StandInHttpServer();

    StandInHttpServer (const StandInHttpServer&) = delete;
    StandInHttpServer& operator= (const StandInHttpServer&) = delete;

    /** Replaces the handler; requests without one get 404. */
    void setHandler (Handler handler);

    /** "http://127.0.0.1:<port>" */
    std::string address() const;
    int port() const noexcept { return boundPort; }
    bool isListening() const noexcept { return listener >= 0; }

    std::vector<HttpRequest> requests() const;
    std::vector<HttpRequest> requestsTo (const std::string& path) const;
    size_t requestCount() const;
    void clearRequests();

    /** Stops listening and ends every connection. */
    void stop();

    /** An address on 127.0.0.1 where nothing listens: connections are refused. */
    static std::string refusingAddress();

private:
    void acceptLoop();
    void serve (int connection);
    bool stopping() const { return stopRequested.load(); }
    /** Sleeps, in slices, unless the server stops first; false when it did. */
    bool sleepUnlessStopping (int milliseconds) const;

    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stopRequested { false };
    std::thread acceptThread;

    mutable std::mutex lock; // guards what follows
    Handler handler;
    std::vector<HttpRequest> received;
    std::vector<std::thread> connections;
    std::mutex handlerLock;
};
} // namespace zelvo::test

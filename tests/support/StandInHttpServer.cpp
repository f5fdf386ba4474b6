/*
 * Serves HTTP/1.1 on a loopback port the kernel picks. The constructor binds and starts an accept
 * thread, which polls every 20 ms and gives each connection a thread of its own running serve.
 * serve reads the head and body, records the request under `lock`, gets a reply from the handler
 * under `handlerLock`, and writes it with Connection: close after any delay or misbehaviour the
 * reply asks for. stop sets the flag every loop polls, joins all threads and closes the listener.
 */
#include "support/StandInHttpServer.h"

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace zelvo::test
{
namespace
{
constexpr size_t maxHeaderBytes = 64 * 1024;
constexpr size_t maxBodyBytes = 16 * 1024 * 1024;
// A read loop that gets nothing for 10 s drops the connection, and the caps bound what one request
// may buffer.
constexpr int readTimeoutMs = 10000;

std::string lower (std::string s)
{
    std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return s;
}

std::string trim (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    // Only the end also drops '\r', which lines split on '\n' keep, so " text/plain\r" becomes
    // "text/plain".
    const auto last = s.find_last_not_of (" \t\r");
    return s.substr (first, last - first + 1);
}

int hexValue (char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string urlDecode (const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        // '+' becomes a space and %XX the byte it names, so "a%20b+c" gives "a b c". A '%' not
        // followed by two hex digits is kept as it is.
        if (s[i] == '+')
            out += ' ';
        else if (s[i] == '%' && i + 2 < s.size() && hexValue (s[i + 1]) >= 0 && hexValue (s[i + 2]) >= 0)
        {
            out += (char) (hexValue (s[i + 1]) * 16 + hexValue (s[i + 2]));
            i += 2;
        }
        else
            out += s[i];
    }
    return out;
}

void addParams (const std::string& encoded, std::map<std::string, std::string>& params)
{
    size_t start = 0;
    // Splits on '&' and skips empty pieces. A name without '=' gets an empty value, and a repeated
    // name keeps its last value, so "a=1&&b" gives a = "1" and b = "".
    while (start <= encoded.size())
    {
        auto end = encoded.find ('&', start);
        if (end == std::string::npos)
            end = encoded.size();
        const auto pair = encoded.substr (start, end - start);
        if (! pair.empty())
        {
            const auto eq = pair.find ('=');
            params[urlDecode (pair.substr (0, eq))] = eq == std::string::npos ? std::string() : urlDecode (pair.substr (eq + 1));
        }
        start = end + 1;
    }
}

bool sendAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        // MSG_NOSIGNAL makes a send to a closed peer fail instead of raising SIGPIPE, and partial
        // sends loop on the rest.
        const auto sent = ::send (fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= (size_t) sent;
    }
    return true;
}

bool sendAll (int fd, const std::string& text)
{
    return sendAll (fd, text.data(), text.size());
}

const char* reasonPhrase (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 307: return "Temporary Redirect";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

/** Reads what is available within the time-out; false on close, error or time-out. */
bool readSome (int fd, std::string& into, const std::atomic<bool>& stopping)
{
    // The deadline starts anew at each call, and 20 ms polls let a stop end the wait. At most one
    // recv of 16 KiB is appended, and any data returns true, so callers loop until they have
    // enough.
    const auto end = juce::Time::getMillisecondCounterHiRes() + readTimeoutMs;
    while (! stopping.load())
    {
        pollfd p { fd, POLLIN, 0 };
        const auto ready = ::poll (&p, 1, 20);
        if (ready > 0)
        {
            char buffer[16384];
            const auto got = ::recv (fd, buffer, sizeof (buffer), 0);
            if (got <= 0)
                return false;
            into.append (buffer, (size_t) got);
            return true;
        }
        if (ready < 0 || juce::Time::getMillisecondCounterHiRes() > end)
            return false;
    }
    return false;
}
} // namespace

std::string HttpRequest::param (const std::string& name) const
{
    const auto it = params.find (name);
    return it != params.end() ? it->second : std::string();
}

std::string HttpRequest::header (const std::string& lowerCaseName) const
{
    const auto it = headers.find (lowerCaseName);
    // serve stores header names lower-cased, so lookups must use lower case.
    return it != headers.end() ? it->second : std::string();
}

HttpReply HttpReply::json (const std::string& body, int status)
{
    // Only status and body are set, and the content type stays the reply's default.
    HttpReply r;
    r.status = status;
    r.body = body;
    return r;
}

HttpReply HttpReply::withStatus (int status, const std::string& body)
{
    return json (body, status);
}

HttpReply HttpReply::bytes (const std::string& body, const std::string& contentType)
{
    HttpReply r;
    r.body = body;
    r.contentType = contentType;
    return r;
}

HttpReply HttpReply::redirect (const std::string& location, int status)
{
    HttpReply r;
    r.status = status;
    r.body = {};
    r.contentType = "text/plain";
    // serve writes extra headers after its own, so Location follows Content-Length and Connection.
    r.headers.emplace_back ("Location", location);
    return r;
}

StandInHttpServer::StandInHttpServer() : StandInHttpServer (Handler {}) {}

StandInHttpServer::StandInHttpServer (Handler h) : handler (std::move (h))
{
    // SOCK_CLOEXEC closes the socket in any process the tests exec.
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;

    const int yes = 1;
    ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port, and getsockname then reads the one it chose into
    // boundPort.
    addr.sin_port = 0;
    socklen_t length = sizeof (addr);
    if (::bind (listener, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) != 0
        || ::listen (listener, 64) != 0
        || ::getsockname (listener, reinterpret_cast<sockaddr*> (&addr), &length) != 0)
    {
        ::close (listener);
        listener = -1;
        return;
    }

    boundPort = ntohs (addr.sin_port);
    // The thread starts last, once listener and boundPort are set, since acceptLoop polls the
    // listener.
    acceptThread = std::thread ([this] { acceptLoop(); });
}

StandInHttpServer::~StandInHttpServer()
{
    stop();
}

void StandInHttpServer::setHandler (Handler h)
{
    // serve calls the handler under the same lock, so a swap never overlaps a call in progress.
    const std::lock_guard<std::mutex> guard (handlerLock);
    handler = std::move (h);
}

std::string StandInHttpServer::address() const
{
    return "http://127.0.0.1:" + std::to_string (boundPort);
}

std::vector<HttpRequest> StandInHttpServer::requests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received;
}

std::vector<HttpRequest> StandInHttpServer::requestsTo (const std::string& path) const
{
    std::vector<HttpRequest> matching;
    for (auto& r : requests())
        if (r.path == path)
            matching.push_back (r);
    return matching;
}

size_t StandInHttpServer::requestCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received.size();
}

void StandInHttpServer::clearRequests()
{
    const std::lock_guard<std::mutex> guard (lock);
    received.clear();
}

void StandInHttpServer::stop()
{
    // exchange lets only the first call do the work, so the destructor's call after an explicit
    // stop returns here.
    if (stopRequested.exchange (true))
        return;

    // The accept thread is joined first, so no connection thread can be added once the vector is
    // taken.
    if (acceptThread.joinable())
        acceptThread.join();

    std::vector<std::thread> running;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The joins happen outside the lock because serve takes it to record its request, and
        // holding it here could block a join forever.
        running.swap (connections);
    }
    for (auto& t : running)
        t.join();

    if (listener >= 0)
        ::close (listener);
    listener = -1;
}

std::string StandInHttpServer::refusingAddress()
{
    // Bind a port, then let it go: nothing listens there any more.
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (addr);
    ::bind (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr));
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&addr), &length);
    const auto port = ntohs (addr.sin_port);
    ::close (fd);
    return "http://127.0.0.1:" + std::to_string (port);
}

bool StandInHttpServer::sleepUnlessStopping (int milliseconds) const
{
    // Waits in 5 ms steps and returns false as soon as a stop is requested, which tells the caller
    // to drop the connection.
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (stopping())
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return ! stopping();
}

void StandInHttpServer::acceptLoop()
{
    while (! stopping())
    {
        pollfd p { listener, POLLIN, 0 };
        if (::poll (&p, 1, 20) <= 0)
            continue;

        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;

        // The lock guards `connections` against stop swapping it out.
        const std::lock_guard<std::mutex> guard (lock);
        connections.emplace_back ([this, connection] { serve (connection); });
    }
}

void StandInHttpServer::serve (int connection)
{
    std::string data;
    size_t headerEnd = std::string::npos;
    // Reads until the blank line that ends the head. Passing 64 KiB without it, a closed peer or a
    // time-out drops the connection unanswered and unrecorded.
    while ((headerEnd = data.find ("\r\n\r\n")) == std::string::npos)
    {
        if (data.size() > maxHeaderBytes || ! readSome (connection, data, stopRequested))
        {
            ::close (connection);
            return;
        }
    }

    HttpRequest request;
    std::istringstream head (data.substr (0, headerEnd));
    std::string line;
    std::getline (head, line);
    {
        std::istringstream first (line);
        std::string target;
        // The target splits at its first '?' into path and query, and the query's parameters are
        // decoded into params.
        first >> request.method >> target;
        const auto q = target.find ('?');
        request.path = target.substr (0, q);
        request.query = q == std::string::npos ? std::string() : target.substr (q + 1);
        addParams (request.query, request.params);
    }
    while (std::getline (head, line))
    {
        const auto colon = line.find (':');
        // Each header splits at its first colon, the name is lower-cased and the value trimmed,
        // and a repeated header keeps its last value.
        if (colon != std::string::npos)
            request.headers[lower (line.substr (0, colon))] = trim (line.substr (colon + 1));
    }

    size_t bodyLength = 0;
    try
    {
        // A missing or unparsable Content-Length counts as 0.
        bodyLength = (size_t) std::stoull (request.header ("content-length").empty() ? "0" : request.header ("content-length"));
    }
    catch (...)
    {
    }
    bodyLength = std::min (bodyLength, maxBodyBytes);

    if (bodyLength > 0 && lower (request.header ("expect")) == "100-continue")
        sendAll (connection, "HTTP/1.1 100 Continue\r\n\r\n");

    // Bytes read past the head already belong to the body. Reading stops at the stated length or
    // when readSome fails, and a short body is recorded as it is.
    request.body = data.substr (headerEnd + 4);
    while (request.body.size() < bodyLength)
        if (! readSome (connection, request.body, stopRequested))
            break;
    // Form-encoded bodies add their fields to params, replacing query parameters of the same name.
    if (lower (request.header ("content-type")).rfind ("application/x-www-form-urlencoded", 0) == 0)
        addParams (request.body, request.params);

    request.arrivedMs = juce::Time::getMillisecondCounterHiRes();
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The request is recorded before the handler runs, so delayed and hung-up requests still
        // show in requests().
        received.push_back (request);
    }

    HttpReply reply;
    {
        const std::lock_guard<std::mutex> guard (handlerLock);
        reply = handler ? handler (request) : HttpReply::withStatus (404);
    }

    // A stop during the delay closes the connection without a reply.
    if (reply.delayMs > 0 && ! sleepUnlessStopping (reply.delayMs))
    {
        ::close (connection);
        return;
    }

    if (reply.fault == HttpReply::Fault::hangUp)
    {
        ::close (connection);
        return;
    }

    std::string headers = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonPhrase (reply.status) + "\r\n";
    headers += "Content-Type: " + reply.contentType + "\r\n";
    // Content-Length always states the full body, so a truncated reply leaves the client short of
    // what was announced.
    headers += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n";
    headers += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        headers += name + ": " + value + "\r\n";
    headers += "\r\n";

    // A HEAD request gets only the headers, and nothing more is sent when they fail to go out.
    if (sendAll (connection, headers) && request.method != "HEAD")
    {
        switch (reply.fault)
        {
            case HttpReply::Fault::truncateBody:
                // Integer halving sends 5 of an 11-byte body.
                sendAll (connection, reply.body.data(), reply.body.size() / 2);
                break;
            case HttpReply::Fault::trickle:
                // Sends trickleBytes at a time with trickleIntervalMs between chunks, and stops
                // early on a failed send or a stop.
                for (size_t sent = 0; sent < reply.body.size(); sent += (size_t) reply.trickleBytes)
                {
                    const auto n = std::min ((size_t) reply.trickleBytes, reply.body.size() - sent);
                    if (! sendAll (connection, reply.body.data() + sent, n) || ! sleepUnlessStopping (reply.trickleIntervalMs))
                        break;
                }
                break;
            case HttpReply::Fault::none:
            case HttpReply::Fault::hangUp:
                sendAll (connection, reply.body);
                break;
        }
    }

    ::shutdown (connection, SHUT_WR);
    ::close (connection);
}
} // namespace zelvo::test

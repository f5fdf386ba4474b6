/*
 * Runs a thread that polls a wake pipe, the listening socket and every accepted connection. It
 * reads each connection's bytes into that connection's own parser until one NUL-ended command line
 * is complete, then acknowledges it and posts it to the message thread. The destructor writes a
 * byte to the wake pipe, and that byte is what ends the poll loop. Command lines that arrive
 * before deliverTo are kept in held, under callbackLock. Posted calls capture the shared alive
 * flag and undelivered counter, so those calls stay valid after the listener is gone.
 */
#include "app/HandOverListener.h"

#include "app/HandOverParser.h"
#include "app/UnixSocket.h"
#include "core/Log.h"
#include "core/ThreadStop.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelvo
{
namespace
{
using Clock = UnixSocket::Clock;

const char* const area = "instance";
// One read buffer serves every connection, since they are read one at a time on this thread; a
// message of up to maxMessageBytes may take several reads.
constexpr size_t readSize = 64 * 1024;

juce::String systemError()
{
    return juce::String::fromUTF8 (std::strerror (errno));
}
} // namespace

// Each connection keeps its own parser, so partial bytes carry over between reads, and a deadline
// fixed when it was accepted.
struct HandOverListener::Connection
{
    Connection (UnixSocket s, size_t maxMessageBytes, Clock::time_point end)
        : socket (std::move (s)), parser (maxMessageBytes), deadline (end)
    {
    }

    UnixSocket socket;
    HandOverParser parser;
    const Clock::time_point deadline;
};

HandOverListener::HandOverListener (int listeningSocket, const HandOverLimits& l)
    : juce::Thread ("Instance hand-over"), listenFd (listeningSocket), limits (l), buffer (readSize)
{
}

HandOverListener::~HandOverListener()
{
    // Cleared first, so command lines already posted to the message thread no longer reach the
    // callback once the listener is going.
    alive->store (false);
    signalThreadShouldExit();
    // The byte wakes the poll in run(), which waits without a limit while no connection is open.
    if (wakePipe[1] >= 0)
    {
        const char byte = 0;
        [[maybe_unused]] auto ignored = ::write (wakePipe[1], &byte, 1);
    }
    ThreadStop::stopAndWait (*this, 4000);

    // Closed only after the thread has stopped, so it never polls a closed or reused descriptor.
    for (int fd : wakePipe)
        if (fd >= 0)
            ::close (fd);
}

bool HandOverListener::start()
{
    // The wake pipe must exist before the thread starts polling it.
    if (::pipe2 (wakePipe, O_CLOEXEC) != 0)
    {
        Log::warning (area, "A second start can't hand over its files: " + systemError());
        return false;
    }
    return startThread();
}

void HandOverListener::deliverTo (std::function<void (const juce::String&)> callback)
{
    // Posted under the lock, so that they go before any that arrives now.
    const std::lock_guard<std::mutex> guard (callbackLock);
    onCommandLine = std::move (callback);
    for (const auto& commandLine : held)
        post (onCommandLine, commandLine);
    held.clear();
}

void HandOverListener::run()
{
    std::vector<pollfd> fds;

    while (! threadShouldExit())
    {
        // While every place is taken, new connections wait in the backlog.
        const bool room = (int) connections.size() < limits.maxConnections;
        // Logs only on the change from having room to being full, not on every pass while full.
        if (! room && hadRoom)
            Log::warning (area, "Serving " + juce::String (limits.maxConnections)
                                    + " second starts at once; more wait for a free place");
        hadRoom = room;

        fds.clear();
        fds.push_back ({ wakePipe[0], POLLIN, 0 });
        // Poll ignores a negative descriptor, so while every place is taken the listening socket
        // is left out and new connections stay in the backlog.
        fds.push_back ({ room ? listenFd : -1, POLLIN, 0 });
        for (const auto& c : connections)
            fds.push_back ({ c->socket.get(), POLLIN, 0 });

        const int rc = ::poll (fds.data(), (nfds_t) fds.size(), millisecondsToNextDeadline());
        if (rc < 0)
        {
            if (errno == EINTR)
                continue;
            Log::error (area, "Stopped listening for second starts: " + systemError());
            return;
        }

        // A byte on the wake pipe means the destructor wants the thread to end.
        if (fds[0].revents != 0 || threadShouldExit())
            return;

        // Served in the order of the poll list; those that are done or out
        // of time are closed.
        const auto now = Clock::now();
        // Connection i was polled at fds[i + 2]; kept connections are swapped to the front in
        // their order and the rest are cut off by the resize.
        size_t kept = 0;
        for (size_t i = 0; i < connections.size(); ++i)
        {
            auto& c = *connections[i];
            bool done = fds[i + 2].revents != 0 && serve (c);
            if (! done && now >= c.deadline)
            {
                Log::warning (area, "Dropped a second start that had not sent its command line within "
                                        + juce::String (limits.connectionDeadlineMs) + " ms");
                done = true;
            }
            if (! done)
                std::swap (connections[kept++], connections[i]);
        }
        connections.resize (kept);

        // Accepting comes after the loop above, because new connections have no entry in fds for
        // this pass.
        if ((fds[1].revents & POLLIN) != 0)
            acceptWaiting();
    }
}

int HandOverListener::millisecondsToNextDeadline() const
{
    // No connection means no deadline, so -1 lets poll wait for the pipe or a new start.
    if (connections.empty())
        return -1;

    auto next = connections.front()->deadline;
    for (const auto& c : connections)
        next = std::min (next, c->deadline);

    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (next - Clock::now()).count();
    // Rounded up and clamped to 0..connectionDeadlineMs: a deadline 3.4 ms away gives 3 + 1 = 4
    // ms, so poll does not wake just short of it; one already passed gives 0, and it is dropped at
    // once.
    return (int) juce::jlimit<juce::int64> (0, limits.connectionDeadlineMs, left + 1);
}

void HandOverListener::acceptWaiting()
{
    while ((int) connections.size() < limits.maxConnections)
    {
        UnixSocket client (::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (! client.isValid())
        {
            if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED)
                return;

            // Out of descriptors or memory: the connection stays in the
            // backlog, so pause rather than spin, and say so once.
            if (! acceptFailing)
                Log::warning (area, "Couldn't take a second start's hand-over: " + systemError());
            acceptFailing = true;
            wait (200);
            return;
        }
        acceptFailing = false;

        if (! client.peerIsSameUser())
        {
            Log::warning (area, "Refused a hand-over from another user");
            continue;
        }

        // Counted from acceptance, not from the first byte, so a client that never writes is
        // dropped after connectionDeadlineMs.
        const auto deadline = Clock::now() + std::chrono::milliseconds (limits.connectionDeadlineMs);
        connections.push_back (std::make_unique<Connection> (std::move (client), limits.maxMessageBytes, deadline));
    }
}

// Returns true when the connection is finished and is to be closed, false to keep reading it; a
// read that would block keeps it.
bool HandOverListener::serve (Connection& c)
{
    const auto n = ::recv (c.socket.get(), buffer.data(), buffer.size(), 0);
    if (n < 0)
    {
        if (errno == EAGAIN || errno == EINTR)
            return false;
        Log::warning (area, "Couldn't read a second start's command line: " + systemError());
        return true;
    }
    if (n == 0)
    {
        Log::warning (area, "A second start hung up before its command line was complete");
        return true;
    }

    std::vector<std::string> messages;
    c.parser.feed (buffer.data(), (size_t) n, messages);

    // A second start sends one command line and waits for the answer.
    if (! messages.empty())
        return deliver (c, messages.front());

    switch (c.parser.problem())
    {
        case HandOverParser::Problem::tooLong:
            Log::warning (area, "Refused a second start's command line of more than "
                                    + juce::String ((int) (limits.maxMessageBytes / 1024)) + " KB");
            return true;
        case HandOverParser::Problem::notUtf8:
            Log::warning (area, "Refused a second start's command line that is not UTF-8 text");
            return true;
        case HandOverParser::Problem::none:
            break;
    }
    // No complete message and no problem yet: the rest may come in later reads.
    return false;
}

bool HandOverListener::deliver (Connection& c, const std::string& message)
{
    if (undelivered->load() >= limits.maxUndelivered)
    {
        Log::warning (area, "Refused a second start's command line: "
                                + juce::String (limits.maxUndelivered) + " are still waiting to be handled");
        // A refused command line gets no acknowledgement; the connection is closed, and its sender
        // sees a hang-up and tries again within its budget.
        return true;
    }

    // Counted before posting; the posted call, or post() when posting fails, takes it back.
    ++*undelivered;
    const auto commandLine = juce::String::fromUTF8 (message.data(), (int) message.size());
    {
        const std::lock_guard<std::mutex> guard (callbackLock);
        if (onCommandLine)
            post (onCommandLine, commandLine);
        else
            held.push_back (commandLine);
    }

    // Once acknowledged, the second start exits.
    const char ack = '1';
    // MSG_NOSIGNAL keeps a sender that already hung up from raising SIGPIPE here; the result is
    // ignored because the command line is already taken.
    [[maybe_unused]] const auto sent = ::send (c.socket.get(), &ack, 1, MSG_NOSIGNAL);
    Log::info (area, "Took a second start's command line");
    return true;
}

void HandOverListener::post (const std::function<void (const juce::String&)>& callback, const juce::String& commandLine)
{
    // The lambda holds its own references to the flag and the counter, so it can run after the
    // listener is destroyed; the count drops whether or not the callback runs.
    const bool posted = juce::MessageManager::callAsync ([flag = alive, waiting = undelivered, callback, commandLine]
    {
        --*waiting;
        if (flag->load())
            callback (commandLine);
    });
    // callAsync returned false, so the lambda will never run and the count is taken back here.
    if (! posted)
        --*undelivered;
}
} // namespace zelvo

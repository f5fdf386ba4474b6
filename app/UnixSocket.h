#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <sys/un.h>

namespace zelvo
{
/** A non-blocking Unix domain stream socket, closed when destroyed, with the
    few operations the hand-over needs, each bounded by a deadline. */
class UnixSocket
{
public:
    using Clock = std::chrono::steady_clock;

    UnixSocket() = default;
    explicit UnixSocket (int descriptor) noexcept : fd (descriptor) {}
    ~UnixSocket();

    UnixSocket (UnixSocket&& other) noexcept;
    UnixSocket& operator= (UnixSocket&& other) noexcept;
    UnixSocket (const UnixSocket&) = delete;
    UnixSocket& operator= (const UnixSocket&) = delete;

    /** A new socket; invalid when the system refused one (errno says why). */
    static UnixSocket create();

    /** False when the path does not fit in a socket address. */
    static bool makeAddress (const juce::File& file, sockaddr_un& address);

    bool isValid() const noexcept { return fd >= 0; }
    int get() const noexcept { return fd; }

    /** 0 once connected, else the errno of the attempt (EAGAIN: the
        listener's backlog is full). */
    int connectTo (const sockaddr_un& address);

    /** True when the process at the other end runs as this process's user. */
    bool peerIsSameUser() const;

    /** True when one of the events came before the deadline. */
    bool waitUntil (short events, Clock::time_point deadline) const;

    /** False when not everything could be sent before the deadline. */
    bool sendAll (const char* data, size_t size, Clock::time_point deadline);

private:
    int fd = -1;
};
} // namespace zelvo

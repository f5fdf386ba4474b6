/*
 * Owns one descriptor of a non-blocking Unix stream socket and closes it when the object is
 * destroyed; moves hand the descriptor over and leave the source at -1, so exactly one object
 * closes it. Connecting and sending retry calls cut short by a signal, and sending waits with poll
 * while the socket's buffer is full, never past the caller's deadline. The peer check compares the
 * kernel's credentials for the connected peer with this process's user id.
 */
#include "app/UnixSocket.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace zelvo
{
UnixSocket::~UnixSocket()
{
    if (fd >= 0)
        ::close (fd);
}

UnixSocket::UnixSocket (UnixSocket&& other) noexcept
    : fd (std::exchange (other.fd, -1))
{
}

UnixSocket& UnixSocket::operator= (UnixSocket&& other) noexcept
{
    // Without this guard, self-assignment would close the descriptor and then take back the closed
    // number.
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);
        fd = std::exchange (other.fd, -1);
    }
    return *this;
}

UnixSocket UnixSocket::create()
{
    return UnixSocket (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

bool UnixSocket::makeAddress (const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName().toStdString();
    // sun_path must hold the path and its terminating zero, so a path exactly as long as sun_path
    // is refused too.
    if (path.size() >= sizeof (address.sun_path))
        return false;

    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int UnixSocket::connectTo (const sockaddr_un& address)
{
    int rc;
    do
        rc = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address));
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

bool UnixSocket::peerIsSameUser() const
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);
    // A failed query counts as a different user, so the peer is refused whenever its credentials
    // are unknown.
    if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

bool UnixSocket::waitUntil (short events, Clock::time_point deadline) const
{
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        pollfd p { fd, events, 0 };
        // poll waits at most 60000 ms per call. A deadline further away is waited for in slices:
        // 150 s left gives polls of 60, 60 and 30 s. A deadline already past gives a zero timeout,
        // so poll only checks once.
        const int rc = ::poll (&p, 1, (int) juce::jlimit<juce::int64> (0, 60000, left));
        if (rc > 0)
            return true;
        if ((rc == 0 && left > 60000) || (rc < 0 && errno == EINTR))
            continue;
        return false;
    }
}

bool UnixSocket::sendAll (const char* data, size_t size, Clock::time_point deadline)
{
    while (size > 0)
    {
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE that would end
        // the process.
        const auto written = ::send (fd, data, size, MSG_NOSIGNAL);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            // EAGAIN means the non-blocking socket's buffer is full; wait for room, but only until
            // the deadline.
            if (errno == EAGAIN && waitUntil (POLLOUT, deadline))
                continue;
            return false;
        }
        data += written;
        size -= (size_t) written;
    }
    return true;
}
} // namespace zelvo

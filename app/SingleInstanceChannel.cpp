#include "app/SingleInstanceChannel.h"

#include "app/DataFolder.h"
#include "library/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelvo
{
namespace
{
constexpr size_t maxMessageBytes = 1 << 20;
constexpr int ioTimeoutMs = 2000;
const char* const area = "instance";

juce::String systemError()
{
    return juce::String::fromUTF8 (std::strerror (errno));
}

// Without the channel the program still runs, alone: each reason is a warning.
SingleInstanceChannel::Outcome runAlone (const juce::String& why)
{
    Log::warning (area, "No single-instance channel, running as a lone instance: " + why);
    return SingleInstanceChannel::Outcome::unavailable;
}

bool makeAddress (const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName().toStdString();
    if (path.size() >= sizeof (address.sun_path))
        return false;

    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsSameUser (int fd)
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);
    if (getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

bool waitFor (int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    int rc;
    do
        rc = poll (&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    return rc > 0;
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        if (! waitFor (fd, POLLOUT, ioTimeoutMs))
            return false;
        const auto written = ::send (fd, data, size, MSG_NOSIGNAL);
        if (written < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        data += written;
        size -= (size_t) written;
    }
    return true;
}

// Serialises concurrent starts so that two quick launches cannot both
// decide that they are the first.
class StartLock
{
public:
    explicit StartLock (const juce::File& socketFile)
    {
        const auto path = socketFile.getFullPathName() + ".lock";
        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            while (flock (fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~StartLock()
    {
        if (fd >= 0)
            ::close (fd);
    }

private:
    int fd = -1;
};
} // namespace

SingleInstanceChannel::SingleInstanceChannel (juce::File file)
    : juce::Thread ("Instance hand-over"), socketFile (std::move (file))
{
}

SingleInstanceChannel::~SingleInstanceChannel()
{
    alive->store (false);
    signalThreadShouldExit();
    if (wakePipe[1] >= 0)
    {
        const char byte = 0;
        [[maybe_unused]] auto ignored = ::write (wakePipe[1], &byte, 1);
    }
    stopThread (4000);

    for (int fd : { wakePipe[0], wakePipe[1] })
        if (fd >= 0)
            ::close (fd);

    if (listenFd >= 0)
    {
        ::close (listenFd);
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }
}

juce::File SingleInstanceChannel::defaultSocketFile()
{
    const char* runtime = std::getenv ("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != 0 && juce::File::isAbsolutePath (runtime)
        && juce::File (runtime).isDirectory())
        return juce::File (runtime).getChildFile ("zelvo-instance.sock");

    return dataFolder().getChildFile ("zelvo-instance.sock");
}

SingleInstanceChannel::Outcome SingleInstanceChannel::handOverOrListen (const juce::String& commandLine)
{
    sockaddr_un address;
    if (! makeAddress (socketFile, address))
        return runAlone ("the socket's path is too long");

    StartLock lock (socketFile);

    const int client = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0)
        return runAlone (systemError());

    if (::connect (client, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
    {
        // Only hand our command line to an instance of our own user.
        const bool sameUser = peerIsSameUser (client);
        const bool delivered = sameUser && sendTo (client, commandLine);
        ::close (client);
        if (delivered)
            return Outcome::handedOver;
        return runAlone (sameUser ? "the running instance did not take the command line"
                                  : "the running instance belongs to another user");
    }
    ::close (client);

    // Nobody answers: whatever lies at the path is left from a crash.
    struct stat info {};
    if (::lstat (socketFile.getFullPathName().toRawUTF8(), &info) == 0)
    {
        if (! S_ISSOCK (info.st_mode))
            return runAlone ("something other than a socket lies at the socket's path");
        if (info.st_uid != getuid())
            return runAlone ("the socket belongs to another user");
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }

    return bindListener() ? Outcome::listening : Outcome::unavailable;
}

bool SingleInstanceChannel::bindListener()
{
    sockaddr_un address;
    if (! makeAddress (socketFile, address))
        return false;

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        runAlone (systemError());
        return false;
    }

    const auto previousMask = ::umask (0177);
    const int bound = ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    ::umask (previousMask);

    if (bound != 0 || ::chmod (address.sun_path, 0600) != 0 || ::listen (fd, 16) != 0)
    {
        runAlone (systemError());
        ::close (fd);
        return false;
    }

    listenFd = fd;
    return true;
}

bool SingleInstanceChannel::sendTo (int fd, const juce::String& commandLine)
{
    const auto utf8 = commandLine.toStdString();
    if (! writeAll (fd, utf8.data(), utf8.size()))
        return false;

    ::shutdown (fd, SHUT_WR);

    // The listener answers once it has the whole command line.
    char reply = 0;
    if (! waitFor (fd, POLLIN, ioTimeoutMs))
        return false;
    return ::recv (fd, &reply, 1, 0) == 1 && reply == '1';
}

void SingleInstanceChannel::startDelivering (std::function<void (const juce::String&)> onCommandLine)
{
    if (listenFd < 0 || isThreadRunning())
        return;

    deliver = std::move (onCommandLine);
    if (::pipe2 (wakePipe, O_CLOEXEC) != 0)
    {
        Log::warning (area, "A second start can't hand over its files: " + systemError());
        return;
    }

    startThread();
}

void SingleInstanceChannel::run()
{
    while (! threadShouldExit())
    {
        pollfd fds[2] { { listenFd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
        const int rc = ::poll (fds, 2, -1);
        if (rc < 0)
        {
            if (errno == EINTR)
                continue;
            Log::error (area, "Stopped listening for second starts: " + systemError());
            return;
        }

        if ((fds[1].revents & POLLIN) != 0 || threadShouldExit())
            return;

        if ((fds[0].revents & POLLIN) == 0)
            continue;

        const int client = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
        {
            Log::warning (area, "Couldn't take a second start's hand-over: " + systemError());
            continue;
        }

        serve (client);
        ::close (client);
    }
}

void SingleInstanceChannel::serve (int client)
{
    if (! peerIsSameUser (client))
    {
        Log::warning (area, "Refused a hand-over from another user");
        return;
    }

    std::string received;
    char buffer[4096];

    for (;;)
    {
        if (! waitFor (client, POLLIN, ioTimeoutMs))
        {
            Log::warning (area, "A second start went quiet before its command line was complete");
            return;
        }
        const auto n = ::recv (client, buffer, sizeof (buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            Log::warning (area, "Couldn't read a second start's command line: " + systemError());
            return;
        }
        if (n == 0)
            break;
        received.append (buffer, (size_t) n);
        if (received.size() > maxMessageBytes)
        {
            Log::warning (area, "Refused a second start's command line of more than 1 MB");
            return;
        }
    }

    const char ack = '1';
    writeAll (client, &ack, 1);

    auto commandLine = juce::String::fromUTF8 (received.data(), (int) received.size());
    juce::MessageManager::callAsync ([flag = alive, callback = deliver, commandLine]
    {
        if (flag->load() && callback)
            callback (commandLine);
    });
}
} // namespace zelvo

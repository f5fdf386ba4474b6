#include "app/SingleInstanceChannel.h"

#include "app/HandOverListener.h"
#include "app/UnixSocket.h"
#include "core/DataFolder.h"
#include "core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zelvo
{
namespace
{
using Clock = UnixSocket::Clock;

const char* const area = "instance";
constexpr auto retryPause = std::chrono::milliseconds (100);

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

// Serialises concurrent starts so that two quick launches cannot both
// decide that they are the first. Each start holds it only while it
// decides, so a wait for it is short unless a start is stuck.
class StartLock
{
public:
    StartLock (const juce::File& socketFile, Clock::time_point deadline)
    {
        const auto path = socketFile.getFullPathName() + ".lock";
        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            // Starts are rarely simultaneous; going on unserialised beats not starting.
            Log::warning (area, "Couldn't open the start lock: " + systemError());
            acquired = true;
            return;
        }

        for (;;)
        {
            if (flock (fd, LOCK_EX | LOCK_NB) == 0)
            {
                acquired = true;
                return;
            }
            if (errno != EINTR && (errno != EWOULDBLOCK || Clock::now() >= deadline))
                return;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    ~StartLock()
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool isAcquired() const noexcept { return acquired; }

private:
    int fd = -1;
    bool acquired = false;
};
} // namespace

SingleInstanceChannel::SingleInstanceChannel (juce::File file, HandOverLimits handOverLimits)
    : socketFile (std::move (file)), limits (handOverLimits)
{
}

SingleInstanceChannel::~SingleInstanceChannel()
{
    listener.reset();

    if (listening.isValid())
    {
        listening = {};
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
    if (! UnixSocket::makeAddress (socketFile, address))
        return runAlone ("the socket's path is too long");

    auto message = commandLine.toStdString();
    message.push_back ('\0');

    const auto deadline = Clock::now() + std::chrono::milliseconds (limits.handOverBudgetMs);

    for (;;)
    {
        UnixSocket socket;
        int connectError = 0;
        {
            StartLock lock (socketFile, deadline);
            if (! lock.isAcquired())
            {
                failure = "another start kept the start lock";
                return Outcome::notTaken;
            }

            socket = UnixSocket::create();
            if (! socket.isValid())
                return runAlone (systemError());

            // A full backlog (EAGAIN) means a live instance that is busy.
            connectError = socket.connectTo (address);
            if (connectError != 0 && connectError != EAGAIN)
                return replaceLeftoverSocket();
        }

        if (connectError == 0)
        {
            // Only hand our command line to an instance of our own user.
            if (! socket.peerIsSameUser())
                return runAlone ("the running instance belongs to another user");

            const auto attempt = sendTo (socket, message, deadline);
            if (attempt == Attempt::delivered)
                return Outcome::handedOver;
            if (attempt == Attempt::giveUp)
                return Outcome::notTaken;
        }
        else
        {
            failure = "it has too many other starts waiting";
        }

        if (Clock::now() + retryPause >= deadline)
            return Outcome::notTaken;
        std::this_thread::sleep_for (retryPause);
    }
}

SingleInstanceChannel::Attempt SingleInstanceChannel::sendTo (UnixSocket& socket, const std::string& message,
                                                              Clock::time_point deadline)
{
    if (message.size() > limits.maxMessageBytes + 1)
    {
        failure = "the command line is longer than " + juce::String ((int) (limits.maxMessageBytes / 1024)) + " KB";
        return Attempt::giveUp;
    }

    // Half the budget per attempt leaves room for another one when the
    // running instance dropped this one.
    const auto attemptEnd = std::min (deadline, Clock::now() + std::chrono::milliseconds (limits.handOverBudgetMs / 2));

    if (! socket.sendAll (message.data(), message.size(), attemptEnd))
    {
        failure = "it did not read the command line";
        return Attempt::retry;
    }

    // The listener answers once it has the whole command line.
    if (! socket.waitUntil (POLLIN, attemptEnd))
    {
        failure = "it did not answer";
        return Attempt::retry;
    }

    char reply = 0;
    if (::recv (socket.get(), &reply, 1, 0) == 1 && reply == '1')
        return Attempt::delivered;

    failure = "it hung up without taking the command line";
    return Attempt::retry;
}

SingleInstanceChannel::Outcome SingleInstanceChannel::replaceLeftoverSocket()
{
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
    auto socket = UnixSocket::create();
    if (! socket.isValid() || ! UnixSocket::makeAddress (socketFile, address))
    {
        runAlone ("no socket to listen on: " + systemError());
        return false;
    }

    const auto previousMask = ::umask (0177);
    const int bound = ::bind (socket.get(), reinterpret_cast<sockaddr*> (&address), sizeof (address));
    ::umask (previousMask);

    if (bound != 0 || ::chmod (address.sun_path, 0600) != 0 || ::listen (socket.get(), 16) != 0)
    {
        runAlone (systemError());
        return false;
    }

    listening = std::move (socket);

    // Second starts are taken from now on, while this start is still on
    // its way; their command lines wait for startDelivering().
    listener = std::make_unique<HandOverListener> (listening.get(), limits);
    if (! listener->start())
        listener.reset();
    return true;
}

void SingleInstanceChannel::startDelivering (std::function<void (const juce::String&)> onCommandLine)
{
    if (listener != nullptr)
        listener->deliverTo (std::move (onCommandLine));
}
} // namespace zelvo

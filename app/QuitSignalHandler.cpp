#include "app/QuitSignalHandler.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zelvo
{
namespace
{
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void forwardSignal (int)
{
    const int savedErrno = errno;
    if (writeEnd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] auto ignored = ::write (writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

constexpr int handledSignals[] { SIGINT, SIGTERM, SIGHUP };

sigset_t quitSignals()
{
    sigset_t set;
    sigemptyset (&set);
    for (int s : handledSignals)
        sigaddset (&set, s);
    return set;
}
} // namespace

void QuitSignalHandler::holdSignalsUntilHandled()
{
    const auto set = quitSignals();
    ::pthread_sigmask (SIG_BLOCK, &set, nullptr);
}

QuitSignalHandler::QuitSignalHandler (std::function<void()> onQuitRequested)
    : onQuit (std::move (onQuitRequested))
{
    if (::pipe2 (pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    writeEnd = pipeFds[1];

    juce::LinuxEventLoop::registerFdCallback (pipeFds[0], [this] (int fd)
    {
        char buffer[16];
        while (::read (fd, buffer, sizeof (buffer)) > 0) {}
        if (onQuit)
            onQuit();
    });

    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : handledSignals)
        ::sigaction (s, &action, nullptr);

    // Signals held since start-up are delivered now, into the pipe.
    const auto set = quitSignals();
    ::pthread_sigmask (SIG_UNBLOCK, &set, nullptr);
}

QuitSignalHandler::~QuitSignalHandler()
{
    if (pipeFds[0] < 0)
        return;

    // The handler stays in place and writes nowhere, so a second signal
    // cannot cut the shut-down short. The pipe stays open to the end: a
    // handler already running could otherwise write into a closed pipe
    // (SIGPIPE) or into whatever file reused its number.
    writeEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
}
} // namespace zelvo

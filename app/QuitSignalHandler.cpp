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
} // namespace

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
}

QuitSignalHandler::~QuitSignalHandler()
{
    if (pipeFds[0] < 0)
        return;

    for (int s : handledSignals)
        ::signal (s, SIG_DFL);

    writeEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
    ::close (pipeFds[0]);
    ::close (pipeFds[1]);
}
} // namespace zelvo

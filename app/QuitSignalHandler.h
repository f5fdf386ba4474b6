#pragma once

#include <functional>

namespace zelvo
{
/** Turns SIGINT, SIGTERM and SIGHUP into an orderly quit on the message
    thread, so that a session logout or Ctrl+C still saves the queue and
    position. Only one may exist at a time. */
class QuitSignalHandler
{
public:
    explicit QuitSignalHandler (std::function<void()> onQuitRequested);
    /** From here on the signals are ignored: the program is already on its way out. */
    ~QuitSignalHandler();

    /** Called first thing in main(): a quit signal that arrives before the
        handler exists waits for it instead of killing the program on the
        spot. Threads started afterwards inherit the hold. */
    static void holdSignalsUntilHandled();

    QuitSignalHandler (const QuitSignalHandler&) = delete;
    QuitSignalHandler& operator= (const QuitSignalHandler&) = delete;

private:
    std::function<void()> onQuit;
    int pipeFds[2] { -1, -1 };
};
} // namespace zelvo

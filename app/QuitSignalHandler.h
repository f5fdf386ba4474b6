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
    ~QuitSignalHandler();

    QuitSignalHandler (const QuitSignalHandler&) = delete;
    QuitSignalHandler& operator= (const QuitSignalHandler&) = delete;

private:
    std::function<void()> onQuit;
    int pipeFds[2] { -1, -1 };
};
} // namespace zelvo

#pragma once

#include "app/HandOverLimits.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelvo
{
/** Serves the connections of second starts on a listening socket, on a
    thread of its own, so that nothing a client does or fails to do can hold
    up the message thread or another client.

    Every connection is read as its bytes come and has a deadline of its own;
    one that falls silent, dribbles, sends too much or sends something that is
    not a command line is dropped with a line in the log (a flood of them is
    counted there rather than written line by line; see Log), and that every
    place is taken is said at most once in ten seconds. A complete command
    line is answered with an acknowledgement and goes to the callback on the
    message thread. Listening starts before the program is ready to handle
    command lines, so that a start during another's start-up is not turned
    away; what arrives meanwhile is held until there is a callback. */
class HandOverListener : private juce::Thread
{
public:
    /** The listening socket stays the caller's and must outlive the listener. */
    HandOverListener (int listeningSocket, const HandOverLimits& limits);
    ~HandOverListener() override;

    /** False when the thread could not be set up. */
    bool start();

    /** From now on each command line goes to the callback on the message
        thread, those held so far first. */
    void deliverTo (std::function<void (const juce::String&)> onCommandLine);

private:
    struct Connection;

    void run() override;
    int millisecondsToNextDeadline() const;
    void acceptWaiting();
    bool serve (Connection& connection);
    bool deliver (Connection& connection, const std::string& message);
    void post (const std::function<void (const juce::String&)>& callback, const juce::String& commandLine);

    const int listenFd;
    const HandOverLimits limits;
    std::mutex callbackLock;
    std::function<void (const juce::String&)> onCommandLine; // guarded by callbackLock
    std::vector<juce::String> held;                          // guarded by callbackLock
    int wakePipe[2] { -1, -1 };
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<char> buffer;
    bool hadRoom = true;
    std::chrono::steady_clock::time_point nextCrowdNotice {};
    bool acceptFailing = false;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::shared_ptr<std::atomic<int>> undelivered = std::make_shared<std::atomic<int>> (0);
};
} // namespace zelvo

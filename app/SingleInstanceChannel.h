#pragma once

#include "app/HandOverLimits.h"
#include "app/UnixSocket.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace zelvo
{
class HandOverListener;

/** Hands a second start's command line to the running instance over a Unix
    domain socket (mode 0600, same-user peers only).

    The framework's own single-instance support cannot forward a command line
    on Linux, so the decision is made here, before the framework starts: the
    first start binds the socket, takes hand-overs at once and, once the
    program is ready, delivers them to the message thread; a second start that finds a live listener sends its
    command line and exits. A socket left behind by a crash is recognised
    (nobody answers) and replaced. A second start that finds a listener which
    will not take its command line gives up after a few seconds rather than
    run beside it on the same library. */
class SingleInstanceChannel
{
public:
    enum class Outcome
    {
        handedOver,  // another instance took the command line; this one should exit
        listening,   // this is the first instance; call startDelivering()
        notTaken,    // an instance runs but did not take the command line; exit, saying failureReason()
        unavailable  // no channel could be set up; run as a lone instance
    };

    explicit SingleInstanceChannel (juce::File socketFile, HandOverLimits limits = {});
    ~SingleInstanceChannel();

    /** $XDG_RUNTIME_DIR/zelvo-instance.sock, else the same name in the data folder. */
    static juce::File defaultSocketFile();

    /** Sends the command line to a live instance, or becomes the listener. */
    Outcome handOverOrListen (const juce::String& commandLine);

    /** Why the running instance did not take the command line (after Outcome::notTaken). */
    const juce::String& failureReason() const noexcept { return failure; }

    /** Each command line handed over, from the moment this start became
        the listener, is passed to the callback on the message thread. */
    void startDelivering (std::function<void (const juce::String&)> onCommandLine);

    const juce::File& getSocketFile() const noexcept { return socketFile; }

private:
    enum class Attempt
    {
        delivered,
        retry,
        giveUp
    };

    Attempt sendTo (UnixSocket& socket, const std::string& message, UnixSocket::Clock::time_point deadline);
    Outcome replaceLeftoverSocket();
    bool bindListener();

    const juce::File socketFile;
    const HandOverLimits limits;
    juce::String failure;
    UnixSocket listening;
    std::unique_ptr<HandOverListener> listener;
};
} // namespace zelvo

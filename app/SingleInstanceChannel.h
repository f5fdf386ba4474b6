#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace zelvo
{
/** Hands a second start's command line to the running instance over a Unix
    domain socket (mode 0600, same-user peers only).

    The framework's own single-instance support cannot forward a command line
    on Linux, so the decision is made here, before the framework starts: the
    first start binds the socket and later delivers what arrives on it to the
    message thread; a second start that finds a live listener sends its
    command line and exits. A socket left behind by a crash is recognised
    (nobody answers) and replaced. */
class SingleInstanceChannel : private juce::Thread
{
public:
    enum class Outcome
    {
        handedOver,  // another instance took the command line; this one should exit
        listening,   // this is the first instance; call startDelivering()
        unavailable  // no channel could be set up; run as a lone instance
    };

    explicit SingleInstanceChannel (juce::File socketFile);
    ~SingleInstanceChannel() override;

    /** $XDG_RUNTIME_DIR/zelvo-instance.sock, else the same name in the data folder. */
    static juce::File defaultSocketFile();

    /** Sends the command line to a live instance, or becomes the listener. */
    Outcome handOverOrListen (const juce::String& commandLine);

    /** Starts accepting hand-overs; each received command line is passed to
        the callback on the message thread. */
    void startDelivering (std::function<void (const juce::String&)> onCommandLine);

    const juce::File& getSocketFile() const noexcept { return socketFile; }

private:
    void run() override;
    void serve (int client);
    bool sendTo (int fd, const juce::String& commandLine);
    bool bindListener();

    juce::File socketFile;
    int listenFd = -1;
    int wakePipe[2] { -1, -1 };
    std::function<void (const juce::String&)> deliver;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};
} // namespace zelvo

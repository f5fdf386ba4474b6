#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <vector>

namespace zelvo
{
/** Breaks off web requests that run past their deadline or whose owner asked
    them to stop. JUCE's stream blocks inside its own read loop while a
    server trickles bytes, and its own time-out only covers silence; this
    thread cancels the stream from outside, so every request ends in
    bounded time and an owner being destroyed never waits on the network.

    Shared by all requests through a SharedResourcePointer: it runs while
    any request holds it. */
class RequestWatchdog : private juce::Thread
{
public:
    RequestWatchdog();
    ~RequestWatchdog() override;

    /** One watched request; unwatched when destroyed, before its stream goes. */
    class Watch
    {
    public:
        Watch (RequestWatchdog& dog, juce::WebInputStream& stream, std::function<bool()> shouldStop);
        ~Watch();
        Watch (const Watch&) = delete;
        Watch& operator= (const Watch&) = delete;

        /** The stream is cancelled once this time (Time::getMillisecondCounterHiRes) passes. */
        void setDeadline (double millisecondCounter);
        /** True once the watchdog cancelled the stream. */
        bool wasCancelled() const;

    private:
        RequestWatchdog& owner;
        int id;
    };

private:
    struct Entry
    {
        int id;
        juce::WebInputStream* stream;
        std::function<bool()> shouldStop;
        double deadline;
        bool cancelled;
    };

    void run() override;
    void checkAll();

    std::mutex lock;
    std::vector<Entry> entries;
    int nextId = 1;

    JUCE_DECLARE_NON_COPYABLE (RequestWatchdog)
};
} // namespace zelvo

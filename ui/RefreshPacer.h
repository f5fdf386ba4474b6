#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace zelvo
{
/** Runs a page's rebuild after a burst of library changes, not after each:
    a scan announces every batch it stores, and rebuilding a list of 100,000
    songs for each would hold the window. The wait after a request is a
    quarter of a second, or four times the last rebuild if that took longer,
    so rebuilding never takes more than a fifth of the message thread. */
class RefreshPacer : private juce::Timer
{
public:
    explicit RefreshPacer (std::function<void()> rebuild) : work (std::move (rebuild)) {}
    ~RefreshPacer() override { stopTimer(); }

    /** Asks for one rebuild soon; requests while one is waiting join it. */
    void request()
    {
        if (! isTimerRunning())
            startTimer (juce::jmax (250, (int) (4.0 * lastMs)));
    }

    /** Drops a waiting rebuild (the page rebuilt anyway). */
    void cancel() { stopTimer(); }

private:
    void timerCallback() override
    {
        stopTimer();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        work();
        lastMs = juce::Time::getMillisecondCounterHiRes() - start;
    }

    std::function<void()> work;
    double lastMs = 0.0;
};
} // namespace zelvo

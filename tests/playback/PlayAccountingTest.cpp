#include "playback/PlayAccounting.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvo
{
namespace
{
constexpr double tick = 0.25; // seconds of real time between ticks

/** One stretch of what the listener does, fed to the accounting tick by tick. */
struct Stretch
{
    enum Kind
    {
        listen, // play for `seconds` of real time at `speed`
        pause,  // stay paused for `seconds` while the position drifts (a fade-out)
        jump    // seek to `seconds`
    };

    Kind kind;
    double seconds;
    double speed = 1.0;
};

struct Outcome
{
    double position = 0.0;
    double countedAtRealTime = -1.0; // when the play counted; -1 if it did not
};

Outcome run (PlayAccounting& accounting, const std::vector<Stretch>& stretches)
{
    Outcome outcome;
    double realTime = 0.0;
    for (const auto& s : stretches)
    {
        if (s.kind == Stretch::jump)
        {
            outcome.position = s.seconds;
            continue;
        }

        for (double t = 0.0; t < s.seconds - 1e-9; t += tick)
        {
            realTime += tick;
            outcome.position += s.kind == Stretch::listen ? tick * s.speed : 0.01;
            if (accounting.tick (outcome.position, s.kind == Stretch::listen, s.speed))
            {
                EXPECT_LT (outcome.countedAtRealTime, 0.0) << "counted twice";
                outcome.countedAtRealTime = realTime;
            }
        }
    }
    return outcome;
}

TEST (PlayAccounting, ThresholdIsHalfTheSongUpToFourMinutes)
{
    const std::pair<double, double> cases[] { { 180.0, 90.0 }, { 600.0, 240.0 }, { 480.0, 240.0 }, { 30.0, 15.0 }, { 0.0, 0.0 } };
    for (auto [duration, threshold] : cases)
        EXPECT_EQ (PlayAccounting::threshold (duration), threshold) << duration;
}

TEST (PlayAccounting, CountsRealListeningTime)
{
    struct Case
    {
        const char* name;
        double duration;
        std::vector<Stretch> stretches;
        double countedAt; // real seconds; -1 for not counted
        double listened;
        bool skip;
    };

    const Case cases[] {
        { "two of three minutes", 180.0, { { Stretch::listen, 120.0 } }, 90.0, 120.0, false },
        { "ten minutes need four", 600.0, { { Stretch::listen, 239.75 } }, -1.0, 239.75, true },
        { "ten minutes, four listened", 600.0, { { Stretch::listen, 240.0 } }, 240.0, 240.0, false },
        { "skipped after ten seconds", 180.0, { { Stretch::listen, 10.0 } }, -1.0, 10.0, true },
        { "a minute's seek adds nothing", 180.0,
          { { Stretch::listen, 30.0 }, { Stretch::jump, 90.0 }, { Stretch::listen, 59.75 } }, -1.0, 89.5, true },
        { "backward jumps add nothing", 180.0,
          { { Stretch::listen, 30.0 }, { Stretch::jump, 29.0 }, { Stretch::listen, 61.0 } }, 90.25, 90.75, false },
        { "a small seek counts as listening", 180.0,
          { { Stretch::listen, 30.0 }, { Stretch::jump, 31.5 }, { Stretch::listen, 59.0 } }, 88.5, 90.5, false },
        { "faster playback takes less real time", 180.0, { { Stretch::listen, 100.0, 1.5 } }, 90.0, 100.0, false },
        { "slower playback takes more", 180.0, { { Stretch::listen, 90.0, 0.5 } }, 90.0, 90.0, false },
        { "paused time adds nothing", 180.0, { { Stretch::listen, 60.0 }, { Stretch::pause, 60.0 } }, -1.0, 60.0, true },
        { "unknown duration never counts", 0.0, { { Stretch::listen, 60.0 } }, -1.0, 60.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayAccounting accounting;
        accounting.begin (c.duration, 0.0);
        const auto outcome = run (accounting, c.stretches);
        EXPECT_NEAR (outcome.countedAtRealTime, c.countedAt, 1e-6);
        EXPECT_EQ (accounting.isCounted(), c.countedAt >= 0.0);
        EXPECT_NEAR (accounting.listenedSeconds(), c.listened, 1e-6);
        EXPECT_EQ (accounting.isSkip(), c.skip);
    }
}

TEST (PlayAccounting, BeginStartsAFreshPlay)
{
    PlayAccounting accounting;
    accounting.begin (60.0, 0.0);
    run (accounting, { { Stretch::listen, 40.0 } });
    ASSERT_TRUE (accounting.isCounted());

    // Repeat one: the same song from the top must earn its next play.
    accounting.begin (60.0, 0.0);
    EXPECT_FALSE (accounting.isCounted());
    EXPECT_EQ (accounting.listenedSeconds(), 0.0);
    EXPECT_TRUE (accounting.isSkip());

    // A start that is not at 0 is where listening is measured from.
    accounting.begin (60.0, 45.0);
    EXPECT_FALSE (accounting.tick (46.0, true, 1.0));
    EXPECT_EQ (accounting.listenedSeconds(), 1.0);
}
} // namespace
} // namespace zelvo

/*
 * Checks RefreshPacer. Fifty quick requests run the callback only once, at least 240 ms after the
 * burst begins, and nothing follows in the next 400 ms. A request cancelled before its delay ends
 * never runs.
 */
#include "support/WaitFor.h"
#include "ui/RefreshPacer.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
TEST (RefreshPacer, ABurstOfRequestsRebuildsOnceAndCancelDropsAWaitingOne)
{
    int rebuilds = 0;
    RefreshPacer pacer ([&] { ++rebuilds; });

    const auto start = juce::Time::getMillisecondCounter();
    for (int i = 0; i < 50; ++i)
        pacer.request();
    ASSERT_TRUE (test::waitUntil ([&] { return rebuilds == 1; }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 240u);

    // Nothing more comes of that burst.
    test::runMessageLoopFor (400);
    EXPECT_EQ (rebuilds, 1);

    pacer.request();
    pacer.cancel();
    test::runMessageLoopFor (400);
    EXPECT_EQ (rebuilds, 1);
}
} // namespace
} // namespace zelvo

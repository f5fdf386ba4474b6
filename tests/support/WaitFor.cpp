/*
 * Waiting helpers for tests: each loops on a condition until it holds or a steady-clock deadline
 * passes, either pumping the message loop in 5 ms slices or sleeping 1 ms between checks.
 */
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <memory>
#include <thread>

namespace zelvo::test
{
namespace
{
constexpr int sliceMs = 5;

bool checkUntil (const std::function<bool()>& condition, int timeoutMs, const std::function<void()>& betweenChecks)
{
    // A steady clock, so a wall-clock change cannot stretch or cut the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        betweenChecks();
    }
    return true;
}
} // namespace

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return checkUntil (condition, timeoutMs, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (sliceMs); });
}

bool pollUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return checkUntil (condition, timeoutMs, [] { std::this_thread::sleep_for (std::chrono::milliseconds (1)); });
}

void deliverPendingMessages()
{
    // Shared, so that a marker still queued when the wait gives up has
    // something to write to.
    const auto arrived = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([arrived] { *arrived = true; });
    // waitUntil's default of 10 s applies here, matching the failure text.
    if (! waitUntil ([arrived] { return *arrived; }))
        ADD_FAILURE() << "the messages posted so far were not delivered within ten seconds";
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace zelvo::test

#pragma once

#include <functional>

namespace zelvo::test
{
/** Runs the message loop in short slices until `condition` holds. False when
    `timeoutMs` passed first. The condition is checked on the message thread,
    between messages. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

/** Checks `condition` every millisecond without running the message loop, so
    that whatever other threads post stays undelivered meanwhile. False when
    `timeoutMs` passed first. */
bool pollUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

/** Delivers every message posted so far: the message queue keeps its order,
    so once a marker posted now has arrived, everything before it has too. */
void deliverPendingMessages();

/** Runs the message loop for this long. Only for tests that must show that
    something does NOT happen, or that must let a device play on for a time;
    anything that can be waited for is waited for with waitUntil. */
void runMessageLoopFor (int milliseconds);
} // namespace zelvo::test

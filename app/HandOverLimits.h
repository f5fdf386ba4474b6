#pragma once

#include <cstddef>

namespace zelvo
{
/** The bounds of the single-instance hand-over. A command line names files,
    so it fits well within the message size; both sides are this program, so
    a healthy hand-over takes milliseconds and every wait can be short. */
struct HandOverLimits
{
    /** The longest command line that is handed over, in bytes. */
    size_t maxMessageBytes = 256 * 1024;

    /** How long a connection may take, from being accepted, to send its whole
        command line; after that it is dropped. */
    int connectionDeadlineMs = 2000;

    /** Connections served at once; more wait in the socket's backlog. */
    int maxConnections = 32;

    /** Command lines taken but not yet handled by the message thread; more
        are refused, and their senders try again. */
    int maxUndelivered = 16;

    /** How long a second start keeps trying to hand over before it gives up. */
    int handOverBudgetMs = 5000;
};
} // namespace zelvo

#pragma once

#include "library/Database.h"
#include "online/LivenessFlag.h"

#include <functional>

namespace zelvo
{
/** Hears, on the message thread, that the library database has turned out to
    be damaged or unusable: whichever connection finds it, on whatever thread.
    Nothing polls; the database's shared record of its health calls back. */
class LibraryHealthWatch
{
public:
    /** `onProblem` is called on the message thread, possibly more than once
        for the same problem; the database must outlive the watch. */
    LibraryHealthWatch (Database& database, std::function<void()> onProblem);
    ~LibraryHealthWatch();

private:
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (LibraryHealthWatch)
};
} // namespace zelvo

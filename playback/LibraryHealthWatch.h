#pragma once

#include "core/LivenessFlag.h"
#include "library/Database.h"

#include <functional>
#include <optional>

namespace zelvo
{
/** Learns, on the message thread, that the library database has turned out
    to be damaged or unusable: whichever connection finds it, on whatever
    thread. Nothing polls; the database's shared record of its health calls
    back. The problem is told once. */
class LibraryHealthWatch
{
public:
    /** `onFound` is called once, on the message thread, with the first
        problem; the database must outlive the watch. */
    LibraryHealthWatch (Database& database, std::function<void (const DatabaseProblem&)> onFound);
    ~LibraryHealthWatch();

    /** Looks now (at start, the file may already be known to be bad). */
    void check();

    /** The problem once it has been told; nothing while all is well. */
    const std::optional<DatabaseProblem>& problem() const noexcept { return found; }

private:
    Database& database;
    std::function<void (const DatabaseProblem&)> onFound;
    std::optional<DatabaseProblem> found;
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (LibraryHealthWatch)
};
} // namespace zelvo

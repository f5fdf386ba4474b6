#pragma once

#include "core/LivenessFlag.h"
#include "library/Database.h"

#include <functional>
#include <optional>

namespace zelvo
{
/** Learns, on the message thread, that the library database has turned out
    to be damaged or unusable, and when changes stop reaching it (a full
    disk, a file that cannot be written) or reach it again: whichever
    connection finds out, on whatever thread. Nothing polls; the database's
    shared record of its health calls back. The problem is told once; the
    state of the writes each time it changes. */
class LibraryHealthWatch
{
public:
    using WritesChanged = std::function<void (const std::optional<WriteTrouble>&)>;

    /** `onFound` is called once, on the message thread, with the first
        problem; `onWritesChanged` with the write trouble when writes begin
        failing, and with nothing when they reach the file again. The
        database must outlive the watch. */
    LibraryHealthWatch (Database& database, std::function<void (const DatabaseProblem&)> onFound,
                        WritesChanged onWritesChanged = nullptr);
    ~LibraryHealthWatch();

    /** Looks now (at start, the file may already be known to be bad). */
    void check();

    /** The problem once it has been told; nothing while all is well. */
    const std::optional<DatabaseProblem>& problem() const noexcept { return found; }

    /** Why changes do not reach the library, as last told; nothing while they do. */
    const std::optional<WriteTrouble>& writeTrouble() const noexcept { return failingWrites; }

private:
    void checkWrites();

    Database& database;
    std::function<void (const DatabaseProblem&)> onFound;
    WritesChanged onWritesChanged;
    std::optional<DatabaseProblem> found;
    std::optional<WriteTrouble> failingWrites;
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (LibraryHealthWatch)
};
} // namespace zelvo

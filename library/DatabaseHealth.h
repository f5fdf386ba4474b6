#pragma once

#include "library/DatabaseProblem.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zelvo
{
/** What the program knows about the state of one database file, shared by
    every connection open on it, whatever thread it lives on: the first
    problem any of them ran into. Once there is one, no connection writes to
    the file any more, and no new connection is opened on it; the record lives
    as long as a connection or a watcher holds it, so the next time the file
    is opened afresh it is judged anew. Any thread. */
class DatabaseHealth
{
public:
    /** The record of this file, made when nothing holds one yet. */
    static std::shared_ptr<DatabaseHealth> forFile (const juce::File& file);

    bool hasProblem() const noexcept { return troubled.load(); }

    /** The first problem reported, or nothing. */
    std::optional<DatabaseProblem> problem() const;

    /** Keeps the problem when it is the first; true when it was. Then, on
        the reporting thread, calls every watcher once. */
    bool report (const DatabaseProblem& problem);

    /** Calls `watcher` on the thread that reports the first problem, or at
        once when there is one already. A watcher must be cheap and must
        not touch the database: it is called from inside a failed statement. */
    void whenTroubled (std::function<void()> watcher);

private:
    mutable std::mutex lock;
    std::optional<DatabaseProblem> first;
    std::vector<std::function<void()>> watchers;
    std::atomic<bool> troubled { false };
};
} // namespace zelvo

#pragma once

#include "library/DatabaseProblem.h"
#include "library/WriteTrouble.h"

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
    is opened afresh it is judged anew.

    Apart from that, whether changes reach the file at the moment: a full
    disk or a file that cannot be written stops them for a while, and the
    next change that is stored ends that. Any thread. */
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

    /** What keeps changes from being stored now, or nothing. */
    std::optional<WriteTrouble> writeTrouble() const;

    bool hasWriteTrouble() const noexcept { return writesFailing.load(); }

    /** Keeps the trouble when changes were being stored until now; true
        when they were. Then, on the reporting thread, calls the write
        watchers. */
    bool reportWriteTrouble (const WriteTrouble& trouble);

    /** A change reached the file. When writes were failing, they are not any
        more; the write watchers hear it, on this thread. Cheap otherwise. */
    void writeStored();

    /** Calls `watcher` each time writes begin failing or reach the file
        again, on the thread that finds out, for as long as this record
        lives. The same rules as for whenTroubled apply. */
    void whenWritesChange (std::function<void()> watcher);

private:
    void callWriteWatchers();

    mutable std::mutex lock;
    std::optional<DatabaseProblem> first;
    std::vector<std::function<void()>> watchers;
    std::atomic<bool> troubled { false };

    std::optional<WriteTrouble> failingWrites;
    std::vector<std::function<void()>> writeWatchers;
    std::atomic<bool> writesFailing { false };
};
} // namespace zelvo

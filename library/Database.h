#pragma once

#include "library/DatabaseHealth.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace zelvo
{
/** One SQLite connection to the library database, configured (WAL, foreign
    keys, 10 s busy timeout) and migrated to the current schema on opening.

    When opening fails (the file cannot be read, is not a database or is
    damaged, was made by a newer program, or cannot be upgraded) it logs why,
    holds no connection, and every operation on it, and on statements
    prepared from it, quietly does nothing.

    Every connection to the same file shares one DatabaseHealth. Once any of
    them finds the file damaged (SQLite reports it corrupt, or not a
    database), none of them writes to it again: statements that would change
    it are refused, and closing leaves the file exactly as it was. */
class Database
{
public:
    static constexpr int schemaVersion = 6;
    /** How long a statement waits, by default, for another connection's write lock. */
    static constexpr int busyTimeoutMs = 10000;

    explicit Database (const juce::File& file);
    ~Database();

    Database (const Database&) = delete;
    Database& operator= (const Database&) = delete;

    bool isOpen() const noexcept { return connection != nullptr; }

    /** Open, and nothing is known to be wrong with the file. */
    bool allowsWrites() const noexcept { return connection != nullptr && ! health->hasProblem(); }

    /** What any connection to this file found wrong with it, or nothing. */
    std::optional<DatabaseProblem> problem() const { return health->problem(); }

    /** See DatabaseHealth::whenTroubled: any connection to this file may be
        the one that finds the problem, on any thread. */
    void whenTroubled (std::function<void()> watcher) { health->whenTroubled (std::move (watcher)); }

    /** Runs one or more statements that return no rows; true on success.
        A failure is logged. */
    bool exec (const juce::String& sql);

    /** The connection's last inserted row id, 0 without a connection. */
    juce::int64 lastInsertRowId() const;

    /** The value of PRAGMA user_version, 0 without a connection. */
    int userVersion();

    /** What keeps changes from reaching the file for now, or nothing. */
    std::optional<WriteTrouble> writeTrouble() const { return health->writeTrouble(); }

    /** See DatabaseHealth::whenWritesChange. */
    void whenWritesChange (std::function<void()> watcher) { health->whenWritesChange (std::move (watcher)); }

    /** True when the last failed call on this connection met another
        connection's write lock: worth trying again later. */
    bool lastFailureWasBusy() const;

    /** True when the last failed call on this connection failed for a
        reason that passes: the write lock of another connection, a full
        disk, a file that cannot be written for now, a disk error. */
    bool lastFailureMayPass() const;

    /** Forgets the last failure, so that the next one is told apart. */
    void forgetLastFailure() noexcept { lastFailure = 0; }

    /** When this connection could only open the file for reading and the
        file can be written now, opens it afresh for writing; true when it
        did. Only while no statement of the connection is open, on the
        connection's own thread. */
    bool regainWriting();

    /** After a write failed because the connection could only read, tries
        regainWriting now and then (at most once a second), so that every
        connection, the background ones too, writes again once the file can
        be written. Called before each statement. */
    void regainWritingWhenDue();

    /** While changes are not being stored, tries a change that leaves every
        value as it is; true when it reached the file (which ends the trouble). */
    bool tryWriting();

    /** How long a statement waits for another connection's write lock before it fails. */
    void setBusyTimeout (int milliseconds);

    /** Why opening failed, empty when it did not. */
    const juce::String& openError() const noexcept { return error; }

    sqlite3* handle() const noexcept { return connection; }

    //==============================================================================
    // For the statements of this connection and the check that looks for damage

    /** Takes note of a failed SQLite call: damage it reveals stops every
        connection to the file from writing; a full disk or a file that
        cannot be written is noted as write trouble. */
    void noteFailure (int resultCode, const juce::String& message);

    /** Logs a failed statement (quietly when it fails for the write trouble
        already known), then takes note of the failure. */
    void noteFailedStatement (int resultCode, const juce::String& message, const juce::String& sql);

    /** After a statement ran to its end: a change that is now in the file
        shows that writes reach it. */
    void noteStepDone (sqlite3_stmt* statement);

    /** True when the result code says the file is damaged. */
    static bool revealsDamage (int resultCode);

    /** Records that the file is damaged, for every connection to it. */
    void reportDamage (const juce::String& detail);

    /** Whether the statement may run now: once the file has a problem, only
        statements that change nothing do. */
    bool permits (sqlite3_stmt* statement) const;

    /** The result code of a statement that was not run because the file has a problem. */
    static constexpr int refused = -1;

private:
    void open (const juce::File& file);
    void configure();
    void migrate (int storedVersion, const juce::File& file);
    /** SQLITE_OK when every foreign key finds its row; else a failure, and why in `message`. */
    int checkReferences (juce::String& message);
    void failOpening (DatabaseProblem::Kind kind, const juce::String& logLine, const juce::File& file);
    void report (const DatabaseProblem& problem, const juce::String& logLine);
    void close();

    /** Runs the statements one by one without logging; SQLite's result code
        (or refused), and its message when that is not SQLITE_OK. */
    int run (const juce::String& sql, juce::String& message);
    void noteOpenedForReadingOnly();

    sqlite3* connection = nullptr;
    juce::String error;
    const std::shared_ptr<DatabaseHealth> health;
    const juce::File path;

    // The connection's own thread only.
    int lastFailure = 0;
    juce::int64 changesSeen = 0;  // sqlite3_total_changes when last looked at
    bool unstoredChanges = false; // rows changed in a transaction not yet committed
    bool openedForReading = false;  // a write failed for that: worth opening afresh
    juce::uint32 lastRegainTry = 0;
};
} // namespace zelvo

#pragma once

#include <juce_core/juce_core.h>

struct sqlite3;

namespace zelvo
{
/** One SQLite connection to the library database, configured (WAL, foreign
    keys, 10 s busy timeout) and migrated to the current schema on opening.
    When opening fails it logs why and holds no connection, and every
    operation on it, and on statements prepared from it, quietly does nothing. */
class Database
{
public:
    static constexpr int schemaVersion = 3;
    /** How long a statement waits, by default, for another connection's write lock. */
    static constexpr int busyTimeoutMs = 10000;

    explicit Database (const juce::File& file);
    ~Database();

    Database (const Database&) = delete;
    Database& operator= (const Database&) = delete;

    bool isOpen() const noexcept { return connection != nullptr; }

    /** Runs one or more statements that return no rows; true on success.
        A failure is logged. */
    bool exec (const juce::String& sql);

    /** The connection's last inserted row id, 0 without a connection. */
    juce::int64 lastInsertRowId() const;

    /** The value of PRAGMA user_version, 0 without a connection. */
    int userVersion();

    /** True when the last failed call on this connection met another
        connection's write lock: worth trying again later. */
    bool lastFailureWasBusy() const;

    /** How long a statement waits for another connection's write lock before it fails. */
    void setBusyTimeout (int milliseconds);

    /** Why opening failed, empty when it did not. */
    const juce::String& openError() const noexcept { return error; }

    sqlite3* handle() const noexcept { return connection; }

private:
    void configure();
    void migrate();
    void reportOpenFailure (const juce::File& file) const;

    /** Runs the statements without logging; SQLite's result code, and its
        message when that is not SQLITE_OK. */
    int run (const juce::String& sql, juce::String& message);

    sqlite3* connection = nullptr;
    juce::String error;
};
} // namespace zelvo

#include "library/Database.h"

#include "library/Log.h"
#include "library/SchemaMigrations.h"
#include "library/SqlErrorLog.h"
#include "library/Statement.h"

#include <sqlite3.h>

namespace zelvo
{
Database::Database (const juce::File& file)
{
    const auto parent = file.getParentDirectory();
    if (! parent.isDirectory())
        parent.createDirectory();

    sqlite3* opened = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &opened, flags, nullptr);

    if (rc != SQLITE_OK)
    {
        error = opened != nullptr ? juce::String::fromUTF8 (sqlite3_errmsg (opened))
                                  : juce::String::fromUTF8 (sqlite3_errstr (rc));
        sqlite3_close (opened);
        reportOpenFailure (file);
        return;
    }

    connection = opened;
    sqlite3_busy_timeout (connection, busyTimeoutMs);

    // sqlite3_open_v2 succeeds lazily; a file that is not a database (or a
    // folder in its place) only shows up at the first real read.
    if (run ("SELECT count(*) FROM sqlite_master", error) != SQLITE_OK)
    {
        sqlite3_close (connection);
        connection = nullptr;
        reportOpenFailure (file);
        return;
    }

    configure();
    migrate();
}

void Database::reportOpenFailure (const juce::File& file) const
{
    // Everything built on this connection now quietly does nothing; this
    // line is the one place that says why.
    Log::error ("database", "Couldn't open the library database: " + error);
    Log::debug ("database", "The database that couldn't be opened: " + file.getFullPathName());
}

Database::~Database()
{
    if (connection != nullptr)
        sqlite3_close_v2 (connection);
}

void Database::configure()
{
    exec ("PRAGMA journal_mode = WAL");
    exec ("PRAGMA synchronous = NORMAL");
    exec ("PRAGMA foreign_keys = ON");
}

bool Database::exec (const juce::String& sql)
{
    if (connection == nullptr)
        return false;

    juce::String message;
    const int rc = run (sql, message);
    if (rc != SQLITE_OK)
        SqlErrorLog::statementFailed (rc, message, sql);
    return rc == SQLITE_OK;
}

int Database::run (const juce::String& sql, juce::String& message)
{
    char* text = nullptr;
    const int rc = sqlite3_exec (connection, sql.toRawUTF8(), nullptr, nullptr, &text);
    if (rc != SQLITE_OK)
        message = juce::String::fromUTF8 (text != nullptr ? text : sqlite3_errstr (rc));
    sqlite3_free (text);
    return rc;
}

bool Database::lastFailureWasBusy() const
{
    if (connection == nullptr)
        return false;
    const auto code = sqlite3_errcode (connection);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

void Database::setBusyTimeout (int milliseconds)
{
    if (connection != nullptr)
        sqlite3_busy_timeout (connection, milliseconds);
}

juce::int64 Database::lastInsertRowId() const
{
    return connection != nullptr ? (juce::int64) sqlite3_last_insert_rowid (connection) : 0;
}

int Database::userVersion()
{
    Statement query (*this, "PRAGMA user_version");
    return query.step() ? (int) query.columnInt (0) : 0;
}

void Database::migrate()
{
    const auto& scripts = schemaMigrationScripts();
    const int stored = userVersion();

    if (stored > (int) scripts.size())
        Log::warning ("database", "The library database is at schema version " + juce::String (stored)
                                      + ", newer than this program's " + juce::String ((int) scripts.size())
                                      + "; it is used as it is");

    for (int version = stored + 1; version <= (int) scripts.size(); ++version)
    {
        juce::String message;
        if (run ("BEGIN IMMEDIATE", message) != SQLITE_OK
            || run (scripts[(size_t) version - 1], message) != SQLITE_OK
            || run ("PRAGMA user_version = " + juce::String (version), message) != SQLITE_OK
            || run ("COMMIT", message) != SQLITE_OK)
        {
            juce::String ignored;
            if (sqlite3_get_autocommit (connection) == 0)
                run ("ROLLBACK", ignored);

            // The program goes on at the older version and tries again at the next start.
            Log::error ("database", "Couldn't upgrade the library database to schema version "
                                        + juce::String (version) + ": " + message);
            return;
        }
    }
}
} // namespace zelvo

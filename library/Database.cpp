#include "library/Database.h"

#include "core/Log.h"
#include "library/SchemaMigrations.h"
#include "library/SqlErrorLog.h"
#include "library/Statement.h"

#include <sqlite3.h>

namespace zelvo
{
namespace
{
using Kind = DatabaseProblem::Kind;

// What a failure says about the file itself, when it says anything.
std::optional<Kind> damageShownBy (int resultCode)
{
    switch (resultCode & 0xff)
    {
        case SQLITE_NOTADB:  return Kind::notADatabase;
        case SQLITE_CORRUPT: return Kind::damaged;
        default:             return std::nullopt;
    }
}

bool endsTransaction (sqlite3_stmt* statement)
{
    const auto sql = juce::String::fromUTF8 (sqlite3_sql (statement)).trimStart().toUpperCase();
    return sql.startsWith ("COMMIT") || sql.startsWith ("END");
}
} // namespace

Database::Database (const juce::File& file) : health (DatabaseHealth::forFile (file)), path (file)
{
    if (const auto known = health->problem())
    {
        // Another connection found the file unusable: this one keeps away
        // from it too, so that nothing can write to it.
        error = known->headline();
        Log::debug ("database", "Not opened again: " + known->headline());
        return;
    }

    open (file);
}

void Database::open (const juce::File& file)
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
        failOpening (Kind::unreadable, "Couldn't open the library database: " + error, file);
        return;
    }

    connection = opened;
    sqlite3_busy_timeout (connection, busyTimeoutMs);

    // sqlite3_open_v2 succeeds lazily; a file that is not a database (or a
    // folder in its place, or a file cut short) only shows up at the first
    // real read.
    if (const int probe = run ("SELECT count(*) FROM sqlite_master", error); probe != SQLITE_OK)
    {
        failOpening (damageShownBy (probe).value_or (Kind::unreadable), "Couldn't open the library database: " + error, file);
        return;
    }

    // Looked at before anything is set: a file that a newer program has
    // changed is not this program's to touch at all.
    const int stored = userVersion();
    if (stored > schemaVersion)
    {
        error = "it is at schema version " + juce::String (stored) + ", newer than this program's "
                + juce::String (schemaVersion);
        failOpening (Kind::newerVersion, "Couldn't open the library database: " + error, file);
        return;
    }

    configure();
    migrate (stored, file);
    if (connection != nullptr && sqlite3_db_readonly (connection, "main") == 1)
        noteOpenedForReadingOnly();
}

void Database::noteOpenedForReadingOnly()
{
    // SQLite falls back to reading when the file cannot be opened for
    // writing (read-only, immutable): nothing written would be kept.
    const WriteTrouble trouble { WriteTrouble::Kind::readOnly, "the file could only be opened for reading" };
    if (health->reportWriteTrouble (trouble))
        Log::error ("database", "The library database can't be written (" + trouble.detail
                                    + "): changes are kept where they can be and stored once it can be written again");
}

bool Database::regainWriting()
{
    if (connection == nullptr || health->hasProblem() || sqlite3_db_readonly (connection, "main") != 1
        || sqlite3_get_autocommit (connection) == 0 || sqlite3_next_stmt (connection, nullptr) != nullptr)
        return false;

    sqlite3* fresh = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    const bool writable = sqlite3_open_v2 (path.getFullPathName().toRawUTF8(), &fresh, flags, nullptr) == SQLITE_OK
                          && sqlite3_exec (fresh, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK
                          && sqlite3_db_readonly (fresh, "main") == 0;
    if (! writable)
    {
        sqlite3_close (fresh);
        return false;
    }

    // No statement of the old connection is open, so nothing still uses it.
    sqlite3_close_v2 (connection);
    connection = fresh;
    changesSeen = 0;
    unstoredChanges = false;
    openedForReading = false;
    sqlite3_busy_timeout (connection, busyTimeoutMs);
    configure();
    Log::info ("database", "The library database can be written again");
    return true;
}

void Database::regainWritingWhenDue()
{
    if (! openedForReading)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    if (lastRegainTry != 0 && now - lastRegainTry < 1000)
        return;
    lastRegainTry = now;
    regainWriting();
}

bool Database::tryWriting()
{
    if (! allowsWrites())
        return false;

    // Setting the version to what it is writes the file's first page and
    // changes nothing else: a write that succeeds only when writes reach the file.
    Statement query (*this, "PRAGMA user_version");
    if (! query.step() || query.columnInt (0) <= 0)
        return false;
    const auto version = query.columnInt (0);
    query = {};

    if (! exec ("PRAGMA user_version = " + juce::String (version)))
        return false;

    health->writeStored();
    return true;
}

void Database::failOpening (Kind kind, const juce::String& logLine, const juce::File& file)
{
    report ({ kind, error }, logLine);

    // Everything built on this connection now quietly does nothing; the
    // problem says why, to the log and to the user.
    Log::debug ("database", "The database that couldn't be opened: " + file.getFullPathName());

    if (connection != nullptr)
        close();
}

void Database::report (const DatabaseProblem& problem, const juce::String& logLine)
{
    // One line per file, however many connections run into the same trouble.
    if (health->report (problem))
        Log::error ("database", logLine);
}

Database::~Database()
{
    if (connection != nullptr)
        close();
}

void Database::close()
{
    // A file with a problem is left exactly as it is: whatever this
    // connection wrote before the problem came to light stays in the
    // write-ahead log beside it instead of being copied into it.
    if (health->hasProblem())
        sqlite3_db_config (connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    sqlite3_close_v2 (connection);
    connection = nullptr;
}

void Database::configure()
{
    exec ("PRAGMA journal_mode = WAL");
    exec ("PRAGMA synchronous = NORMAL");
    exec ("PRAGMA foreign_keys = ON");
}

bool Database::exec (const juce::String& sql)
{
    regainWritingWhenDue();
    if (connection == nullptr)
        return false;

    juce::String message;
    const int rc = run (sql, message);
    if (rc == refused)
    {
        SqlErrorLog::statementRefused (sql);
    }
    else if (rc != SQLITE_OK)
    {
        noteFailedStatement (rc, message, sql);
    }
    return rc == SQLITE_OK;
}

int Database::run (const juce::String& sql, juce::String& message)
{
    const auto text = sql.toUTF8();
    const char* rest = text.getAddress();

    while (rest != nullptr && *rest != 0)
    {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2 (connection, rest, -1, &statement, &rest);
        if (rc != SQLITE_OK)
        {
            message = juce::String::fromUTF8 (sqlite3_errmsg (connection));
            return rc;
        }

        if (statement == nullptr)
            continue; // white space or a comment

        if (! permits (statement))
        {
            sqlite3_finalize (statement);
            return refused;
        }

        while ((rc = sqlite3_step (statement)) == SQLITE_ROW)
        {
        }

        if (rc != SQLITE_DONE)
            message = juce::String::fromUTF8 (sqlite3_errmsg (connection));
        else
            noteStepDone (statement);

        sqlite3_finalize (statement);
        if (rc != SQLITE_DONE)
            return rc;
    }
    return SQLITE_OK;
}

bool Database::permits (sqlite3_stmt* statement) const
{
    if (! health->hasProblem())
        return true;

    if (sqlite3_stmt_readonly (statement) == 0)
        return false;

    // Transaction control counts as read-only, but a COMMIT would still store
    // what was written before the problem came to light.
    return ! (sqlite3_txn_state (connection, nullptr) == SQLITE_TXN_WRITE && endsTransaction (statement));
}

void Database::noteFailure (int resultCode, const juce::String& message)
{
    lastFailure = resultCode;
    if (connection != nullptr)
    {
        // What failed is not in the file; a transaction it ended took the
        // changes before it along.
        changesSeen = sqlite3_total_changes64 (connection);
        if (sqlite3_get_autocommit (connection) != 0)
            unstoredChanges = false;
    }

    if (const auto kind = damageShownBy (resultCode))
    {
        report ({ *kind, message }, "The library database is damaged (" + message + "): nothing more is written to it");
        return;
    }

    if ((resultCode & 0xff) == SQLITE_READONLY && connection != nullptr && sqlite3_db_readonly (connection, "main") == 1)
        openedForReading = true;

    if (const auto kind = WriteTrouble::shownBy (resultCode))
        if (health->reportWriteTrouble ({ *kind, message }))
            Log::error ("database", "Changes can't be stored in the library database (" + message
                                        + "): they are kept where they can be and stored once it can be written again");
}

void Database::noteFailedStatement (int resultCode, const juce::String& message, const juce::String& sql)
{
    // Once writes are known to fail, each further failure of the same kind
    // says nothing new; the trouble itself was logged when it began.
    const auto kind = WriteTrouble::shownBy (resultCode);
    const auto known = health->writeTrouble();
    if (kind.has_value() && known.has_value() && known->kind == *kind)
        SqlErrorLog::statementStillFailing (message, sql);
    else
        SqlErrorLog::statementFailed (resultCode, message, sql);

    noteFailure (resultCode, message);
}

void Database::noteStepDone (sqlite3_stmt* statement)
{
    if (connection == nullptr)
        return;

    if (const auto total = sqlite3_total_changes64 (connection); total != changesSeen)
    {
        changesSeen = total;
        unstoredChanges = true;
    }

    if (! unstoredChanges || sqlite3_get_autocommit (connection) == 0)
        return;

    unstoredChanges = false;
    const auto sql = juce::String::fromUTF8 (sqlite3_sql (statement)).trimStart().toUpperCase();
    if (! sql.startsWith ("ROLLBACK"))
        health->writeStored();
}

bool Database::revealsDamage (int resultCode)
{
    return damageShownBy (resultCode).has_value();
}

void Database::reportDamage (const juce::String& detail)
{
    report ({ Kind::damaged, detail }, "The library database is damaged (" + detail + "): nothing more is written to it");
}

bool Database::lastFailureWasBusy() const
{
    const auto code = lastFailure & 0xff;
    return connection != nullptr && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

bool Database::lastFailureMayPass() const
{
    return lastFailureWasBusy() || (connection != nullptr && WriteTrouble::shownBy (lastFailure).has_value());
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

void Database::migrate (int storedVersion, const juce::File& file)
{
    const auto& scripts = schemaMigrationScripts();
    if (storedVersion >= (int) scripts.size())
        return;

    // A step may rebuild a table that others refer to: with the keys on,
    // dropping the old table would take every row that refers to it along.
    // The keys are checked as a whole before each step commits instead.
    juce::String ignored;
    run ("PRAGMA foreign_keys = OFF", ignored);

    for (int version = storedVersion + 1; version <= (int) scripts.size(); ++version)
    {
        int rc = SQLITE_OK;
        if ((rc = run ("BEGIN IMMEDIATE", error)) != SQLITE_OK
            || (rc = run (scripts[(size_t) version - 1], error)) != SQLITE_OK
            || (rc = checkReferences (error)) != SQLITE_OK
            || (rc = run ("PRAGMA user_version = " + juce::String (version), error)) != SQLITE_OK
            || (rc = run ("COMMIT", error)) != SQLITE_OK)
        {
            if (sqlite3_get_autocommit (connection) == 0)
                run ("ROLLBACK", ignored);

            // Nothing of the step is kept; the next start tries again.
            failOpening (damageShownBy (rc).value_or (Kind::upgradeFailed),
                         "Couldn't upgrade the library database to schema version " + juce::String (version) + ": " + error,
                         file);
            return;
        }
    }

    run ("PRAGMA foreign_keys = ON", ignored);
}

int Database::checkReferences (juce::String& message)
{
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2 (connection, "PRAGMA foreign_key_check", -1, &check, nullptr);
    if (rc == SQLITE_OK)
    {
        rc = sqlite3_step (check);
        if (rc == SQLITE_ROW)
            message = "a row of " + juce::String::fromUTF8 ((const char*) sqlite3_column_text (check, 0))
                      + " refers to a row of " + juce::String::fromUTF8 ((const char*) sqlite3_column_text (check, 2))
                      + " that is not there";
        else if (rc != SQLITE_DONE)
            message = juce::String::fromUTF8 (sqlite3_errmsg (connection));
        rc = rc == SQLITE_DONE ? SQLITE_OK : (rc == SQLITE_ROW ? SQLITE_CONSTRAINT_FOREIGNKEY : rc);
    }
    else
    {
        message = juce::String::fromUTF8 (sqlite3_errmsg (connection));
    }
    sqlite3_finalize (check);
    return rc;
}
} // namespace zelvo

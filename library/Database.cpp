#include "library/Database.h"

#include "library/SchemaMigrations.h"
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
        return;
    }

    connection = opened;
    configure();

    // sqlite3_open_v2 succeeds lazily; a file that is not a database (or a
    // folder in its place) only shows up at the first real read.
    Statement probe (*this, "SELECT count(*) FROM sqlite_master");
    if (! probe.step())
    {
        error = juce::String::fromUTF8 (sqlite3_errmsg (connection));
        probe = Statement();
        sqlite3_close (connection);
        connection = nullptr;
        return;
    }
    probe = Statement();

    migrate();
}

Database::~Database()
{
    if (connection != nullptr)
        sqlite3_close_v2 (connection);
}

void Database::configure()
{
    sqlite3_busy_timeout (connection, 10000);
    exec ("PRAGMA journal_mode = WAL");
    exec ("PRAGMA synchronous = NORMAL");
    exec ("PRAGMA foreign_keys = ON");
}

bool Database::exec (const juce::String& sql)
{
    if (connection == nullptr)
        return false;

    char* message = nullptr;
    const int rc = sqlite3_exec (connection, sql.toRawUTF8(), nullptr, nullptr, &message);
    sqlite3_free (message);
    return rc == SQLITE_OK;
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

    for (int version = stored + 1; version <= (int) scripts.size(); ++version)
    {
        exec ("BEGIN IMMEDIATE");

        if (! exec (scripts[(size_t) version - 1]))
        {
            exec ("ROLLBACK");
            return;
        }

        exec ("PRAGMA user_version = " + juce::String (version));
        exec ("COMMIT");
    }
}
} // namespace zelvo

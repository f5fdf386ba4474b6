/*
 * Wraps one prepared SQLite statement and reports its outcomes to the owning Database. A statement
 * that could not be prepared keeps a null handle, and then every bind does nothing, every step
 * answers SQLITE_MISUSE and every column reads as empty or zero, so callers can chain calls
 * without checking. Before each step the database is asked whether the statement may run, and a
 * refusal answers Database::refused without stepping. Moving hands the handle over and leaves the
 * source empty; the destructor finalises whatever is held.
 */
#include "library/Statement.h"

#include "library/Database.h"
#include "library/SqlErrorLog.h"

#include <sqlite3.h>

namespace zelvo
{
Statement::Statement (Database& database, const juce::String& sql)
{
    database.regainWritingWhenDue();
    // With no open connection the statement stays empty.
    if (database.handle() == nullptr)
        return;

    sqlite3_stmt* prepared = nullptr;
    const int rc = sqlite3_prepare_v2 (database.handle(), sql.toRawUTF8(), -1, &prepared, nullptr);
    if (rc == SQLITE_OK)
    {
        statement = prepared;
        owner = &database;
        return;
    }

    // A statement that does not prepare is a mistake in the program (or a
    // schema it does not know), never the user's doing - unless the schema
    // itself could not be read.
    sqlite3_finalize (prepared);
    // owner stays null here, which is never dereferenced, because stepOnce returns before using it
    // when the handle is null.
    database.noteFailedStatement (rc, juce::String::fromUTF8 (sqlite3_errmsg (database.handle())), sql);
}

Statement::~Statement()
{
    finalise();
}

Statement::Statement (Statement&& other) noexcept
    : statement (std::exchange (other.statement, nullptr)),
      owner (std::exchange (other.owner, nullptr)),
      result (other.result)
{
}

Statement& Statement::operator= (Statement&& other) noexcept
{
    if (this != &other)
    {
        // Finalised first so the handle this object held is released before it takes the other's.
        finalise();
        statement = std::exchange (other.statement, nullptr);
        owner = std::exchange (other.owner, nullptr);
        result = other.result;
    }
    return *this;
}

void Statement::finalise() noexcept
{
    if (statement != nullptr)
        sqlite3_finalize (statement);
    statement = nullptr;
}

Statement& Statement::bind (int index, juce::int64 value)
{
    if (statement != nullptr)
        sqlite3_bind_int64 (statement, index, (sqlite3_int64) value);
    return *this;
}

Statement& Statement::bind (int index, double value)
{
    if (statement != nullptr)
        sqlite3_bind_double (statement, index, value);
    return *this;
}

Statement& Statement::bind (int index, const juce::String& value)
{
    if (statement != nullptr)
    {
        const auto utf8 = value.toUTF8();
        // sizeInBytes counts the terminating zero, hence the - 1; SQLITE_TRANSIENT makes SQLite
        // copy the bytes, because utf8 goes away at the end of this block.
        sqlite3_bind_text (statement, index, utf8.getAddress(), (int) utf8.sizeInBytes() - 1, SQLITE_TRANSIENT);
    }
    return *this;
}

Statement& Statement::bind (int index, const void* data, size_t size)
{
    if (statement != nullptr)
    {
        // A zero-length blob is still a blob, not NULL.
        static const char empty = 0;
        // SQLite binds NULL for a null data pointer, so a pointer to a local byte with length 0 is
        // passed instead.
        sqlite3_bind_blob64 (statement, index, data != nullptr ? data : &empty, (sqlite3_uint64) size, SQLITE_TRANSIENT);
    }
    return *this;
}

Statement& Statement::bindNull (int index)
{
    if (statement != nullptr)
        sqlite3_bind_null (statement, index);
    return *this;
}

Statement& Statement::bind (int index, std::optional<double> value)
{
    return value ? bind (index, *value) : bindNull (index);
}

bool Statement::step()
{
    return stepOnce() == SQLITE_ROW;
}

bool Statement::run()
{
    const int rc = stepOnce();
    // A returned row also counts as success, so a write with a RETURNING clause that yields its
    // row still reads as run.
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

int Statement::stepOnce()
{
    // result keeps the code of the last step for the caller to inspect.
    if (statement == nullptr)
        return result = SQLITE_MISUSE;

    const auto sql = [this] { return juce::String::fromUTF8 (sqlite3_sql (statement)); };

    // Asked before every step; a refused statement is not stepped and is logged only at debug
    // level.
    if (! owner->permits (statement))
    {
        SqlErrorLog::statementRefused (sql());
        return result = Database::refused;
    }

    result = sqlite3_step (statement);
    if (result == SQLITE_DONE)
        owner->noteStepDone (statement);
    else if (result != SQLITE_ROW)
        owner->noteFailedStatement (result, juce::String::fromUTF8 (sqlite3_errmsg (sqlite3_db_handle (statement))), sql());
    return result;
}

void Statement::reset()
{
    if (statement == nullptr)
        return;

    // Reset alone keeps bound values; clearing them too means a parameter the next caller does not
    // bind reads as NULL instead of the previous value.
    sqlite3_reset (statement);
    sqlite3_clear_bindings (statement);
}

bool Statement::columnIsNull (int column) const
{
    // A missing statement counts as NULL, so columnOptionalDouble then gives nullopt.
    return statement == nullptr || sqlite3_column_type (statement, column) == SQLITE_NULL;
}

juce::int64 Statement::columnInt (int column) const
{
    return statement != nullptr ? (juce::int64) sqlite3_column_int64 (statement, column) : 0;
}

double Statement::columnDouble (int column) const
{
    return statement != nullptr ? sqlite3_column_double (statement, column) : 0.0;
}

std::optional<double> Statement::columnOptionalDouble (int column) const
{
    if (columnIsNull (column))
        return std::nullopt;
    return columnDouble (column);
}

juce::String Statement::columnText (int column) const
{
    if (statement == nullptr)
        return {};

    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
    if (text == nullptr)
        return {};

    // The byte count is read after the text has been fetched as UTF-8, so it is the length of that
    // text.
    return juce::String::fromUTF8 (text, sqlite3_column_bytes (statement, column));
}

juce::MemoryBlock Statement::columnBlob (int column) const
{
    if (statement == nullptr)
        return {};

    const void* data = sqlite3_column_blob (statement, column);
    const int size = sqlite3_column_bytes (statement, column);
    // A NULL column and an empty blob both come back as an empty block.
    if (data == nullptr || size <= 0)
        return {};

    return juce::MemoryBlock (data, (size_t) size);
}
} // namespace zelvo

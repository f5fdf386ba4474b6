#pragma once

#include <juce_core/juce_core.h>

#include <optional>

struct sqlite3_stmt;

namespace zelvo
{
class Database;

/** One prepared statement. Empty when preparing failed or the database has no
    connection; an empty statement yields no rows and changes nothing. Failing
    to prepare and failing to step are logged, and damage they reveal is
    reported to the database. Once the database has a problem, a statement
    that would change it does not run. */
class Statement
{
public:
    Statement() = default;
    Statement (Database& database, const juce::String& sql);
    ~Statement();

    Statement (Statement&& other) noexcept;
    Statement& operator= (Statement&& other) noexcept;
    Statement (const Statement&) = delete;
    Statement& operator= (const Statement&) = delete;

    bool isEmpty() const noexcept { return statement == nullptr; }

    // Parameters are 1-based; each bind returns the statement for chaining.
    Statement& bind (int index, juce::int64 value);
    Statement& bind (int index, int value) { return bind (index, (juce::int64) value); }
    Statement& bind (int index, double value);
    Statement& bind (int index, const juce::String& value);
    Statement& bind (int index, const char* value) { return bind (index, juce::String::fromUTF8 (value)); }
    Statement& bind (int index, const void* data, size_t size);
    Statement& bind (int index, const juce::MemoryBlock& block) { return bind (index, block.getData(), block.getSize()); }
    Statement& bindNull (int index);
    /** A real, or NULL for none. */
    Statement& bind (int index, std::optional<double> value);

    /** True when a result row is available; false at the end or on error. */
    bool step();

    /** Executes one step; true when it produced a row or finished. */
    bool run();

    /** Resets the statement and clears its bindings for re-use. */
    void reset();

    /** SQLite's result of the last step (SQLITE_ROW, SQLITE_DONE or an
        error), Database::refused when it was not run, SQLITE_OK before. */
    int lastResult() const noexcept { return result; }

    // Columns are 0-based.
    bool columnIsNull (int column) const;
    juce::int64 columnInt (int column) const;
    double columnDouble (int column) const;
    /** None for NULL. */
    std::optional<double> columnOptionalDouble (int column) const;
    juce::String columnText (int column) const;
    juce::MemoryBlock columnBlob (int column) const;

private:
    void finalise() noexcept;
    int stepOnce();

    sqlite3_stmt* statement = nullptr;
    Database* owner = nullptr;
    int result = 0;
};
} // namespace zelvo

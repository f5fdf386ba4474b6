#pragma once

namespace zelvo
{
class Database;

/** Rolls back a write transaction that was begun but never committed.
    The owner runs "BEGIN IMMEDIATE" itself, does its work, runs "COMMIT" and
    then calls markCommitted(). */
class Transaction
{
public:
    explicit Transaction (Database& database) noexcept : db (database) {}
    ~Transaction();

    Transaction (const Transaction&) = delete;
    Transaction& operator= (const Transaction&) = delete;

    void markCommitted() noexcept { committed = true; }
    bool isCommitted() const noexcept { return committed; }

    /** Runs "BEGIN IMMEDIATE"; true when the write lock was taken. */
    bool begin();

    /** Runs "COMMIT" and marks the guard committed when it succeeds. */
    bool commit();

private:
    Database& db;
    bool committed = false;
};
} // namespace zelvo

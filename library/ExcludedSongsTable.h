#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zelvo
{
class Database;

/** The excluded_songs table: files the user removed from the library, which
    scans leave out (by exact path, as the file system names them). Songs are excluded as they are removed (SongsTable). One
    per connection and thread. */
class ExcludedSongsTable
{
public:
    explicit ExcludedSongsTable (Database& database) : db (database) {}

    /** Calls `visit` with each excluded path. */
    void forEachPath (const std::function<void (const juce::String&)>& visit);
    int count();
    /** Forgets every exclusion; true unless the write failed. */
    bool clear();

private:
    Database& db;
};
} // namespace zelvo

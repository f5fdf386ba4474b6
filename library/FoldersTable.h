#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvo
{
class Database;

/** The folders table: the music folders the user added. One per connection
    and thread. */
class FoldersTable
{
public:
    explicit FoldersTable (Database& database) : db (database) {}

    struct Folder
    {
        juce::int64 id = 0;
        juce::String path;
    };

    /** Every folder, in the order the table keeps them. */
    std::vector<Folder> all();
    /** The folders' paths, sorted without regard to case (paths themselves
        compare exactly: /Music and /music are two folders). */
    juce::StringArray paths();

    /** Adds the folder unless it is there; true unless the write failed. */
    bool add (const juce::String& path);
    /** Removes the folder; its songs leave with it. */
    bool remove (const juce::String& path);

private:
    Database& db;
};
} // namespace zelvo

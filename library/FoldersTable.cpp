/*
 * Reads and edits the folders table, with one statement per call on the connection it was given.
 * Paths are bound and matched exactly as passed.
 */
#include "library/FoldersTable.h"

#include "library/Database.h"
#include "library/Statement.h"

namespace zelvo
{
std::vector<FoldersTable::Folder> FoldersTable::all()
{
    std::vector<Folder> folders;
    Statement query (db, "SELECT id, path FROM folders");
    while (query.step())
        folders.push_back ({ query.columnInt (0), query.columnText (1) });
    return folders;
}

juce::StringArray FoldersTable::paths()
{
    juce::StringArray paths;
    // The second key gives paths that differ only in case a fixed, exact order among themselves,
    // so /Music and /music always come out the same way round.
    Statement query (db, "SELECT path FROM folders ORDER BY path COLLATE NOCASE, path");
    while (query.step())
        paths.add (query.columnText (0));
    return paths;
}

bool FoldersTable::add (const juce::String& path)
{
    return Statement (db, "INSERT OR IGNORE INTO folders (path) VALUES (?)").bind (1, path).run();
}

bool FoldersTable::remove (const juce::String& path)
{
    return Statement (db, "DELETE FROM folders WHERE path = ?").bind (1, path).run();
}
} // namespace zelvo

/*
 * Reads and clears the excluded_songs table through the connection it was given, with each call
 * running one statement of its own.
 */
#include "library/ExcludedSongsTable.h"

#include "library/Database.h"
#include "library/Statement.h"

namespace zelvo
{
void ExcludedSongsTable::forEachPath (const std::function<void (const juce::String&)>& visit)
{
    Statement query (db, "SELECT path FROM excluded_songs");
    while (query.step())
        visit (query.columnText (0));
}

int ExcludedSongsTable::count()
{
    Statement query (db, "SELECT COUNT(*) FROM excluded_songs");
    // When no row comes back, the count is zero.
    return query.step() ? (int) query.columnInt (0) : 0;
}

bool ExcludedSongsTable::clear()
{
    return db.exec ("DELETE FROM excluded_songs");
}
} // namespace zelvo

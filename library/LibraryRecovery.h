#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
class LibraryBackups;

/** What can be done about a damaged library file once no connection is open
    on it any more: put it aside under a dated name, where it stays exactly as
    it was, and begin a new library or go back to the newest backup. */
class LibraryRecovery
{
public:
    enum class Choice
    {
        startNewLibrary,
        restoreBackup
    };

    /** Moves the database file, with the write-ahead log and shared-memory
        files that belong to it, to <name>-damaged-YYYY-MM-DD-HHMMSS<ext> in
        the same folder (with a number added when that is taken). The new path
        of the database file, or a default File when nothing was there to move
        or it could not be moved (then everything stays where it was). */
    static juce::File moveAside (const juce::File& database, juce::Time now);

    /** Puts the database aside (when it is there) and a copy of the newest
        backup that passes SQLite's quick check in its place. The backup used,
        or a default File when nothing was restored. */
    static juce::File restoreNewestBackup (const juce::File& database, const LibraryBackups& backups, juce::Time now);

    /** Does what the user chose, and says in the log how it went; true when it was done. */
    static bool carryOut (Choice choice, const juce::File& database, const LibraryBackups& backups, juce::Time now);
};
} // namespace zelvo

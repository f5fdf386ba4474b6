#include "library/LibraryRecovery.h"

#include "core/Log.h"
#include "library/LibraryBackups.h"

#include <array>

namespace zelvo
{
namespace
{
// SQLite's files beside a database, which belong to it: the write-ahead log
// may hold changes not yet in the database file, and would be replayed into
// whatever file took the database's place.
const std::array<const char*, 3> companions { "-wal", "-shm", "" };

juce::File companion (const juce::File& database, const char* ending)
{
    return juce::File (database.getFullPathName() + ending);
}

bool anyExists (const juce::File& database)
{
    for (const auto* ending : companions)
        if (companion (database, ending).exists())
            return true;
    return false;
}

juce::File freeDamagedName (const juce::File& database, juce::Time now)
{
    const auto base = database.getFileNameWithoutExtension() + "-damaged-" + LibraryBackups::stamp (now);
    for (int number = 1; number < 1000; ++number)
    {
        const auto name = base + (number > 1 ? "-" + juce::String (number) : juce::String()) + database.getFileExtension();
        const auto candidate = database.getSiblingFile (name);
        if (! anyExists (candidate))
            return candidate;
    }
    return {};
}
} // namespace

juce::File LibraryRecovery::moveAside (const juce::File& database, juce::Time now)
{
    if (! anyExists (database))
        return {};

    const auto target = freeDamagedName (database, now);
    if (target == juce::File())
        return {};

    // The database file goes last, so that it never stands anywhere without
    // the log that belongs to it.
    std::vector<const char*> moved;
    for (const auto* ending : companions)
    {
        const auto from = companion (database, ending);
        if (! from.exists())
            continue;

        if (! from.moveFileTo (companion (target, ending)))
        {
            for (const auto* back : moved)
                companion (target, back).moveFileTo (companion (database, back));
            return {};
        }
        moved.push_back (ending);
    }
    return target;
}

juce::File LibraryRecovery::restoreNewestBackup (const juce::File& database, const LibraryBackups& backups, juce::Time now)
{
    juce::File chosen;
    for (const auto& backup : backups.list())
    {
        if (LibraryBackups::isIntact (backup))
        {
            chosen = backup;
            break;
        }
    }

    if (chosen == juce::File())
        return {};

    // Copied next to its place first, so that the damaged file is only put
    // aside once there is something whole to put in its place.
    const auto incoming = database.getSiblingFile (database.getFileName() + ".restoring");
    if (! chosen.copyFileTo (incoming))
        return {};

    if ((anyExists (database) && moveAside (database, now) == juce::File()) || ! incoming.moveFileTo (database))
    {
        incoming.deleteFile();
        return {};
    }
    return chosen;
}

bool LibraryRecovery::carryOut (Choice choice, const juce::File& database, const LibraryBackups& backups, juce::Time now)
{
    if (choice == Choice::restoreBackup)
    {
        const auto restored = restoreNewestBackup (database, backups, now);
        if (restored == juce::File())
        {
            Log::error ("database", "Couldn't restore a backup of the library");
            return false;
        }
        Log::info ("database", "The library was restored from the backup of " + LibraryBackups::stamp (*LibraryBackups::timeOf (restored)));
        return true;
    }

    const auto aside = moveAside (database, now);
    if (aside == juce::File())
    {
        Log::error ("database", "Couldn't put the damaged library aside");
        return false;
    }
    Log::info ("database", "The damaged library was put aside as " + aside.getFileName() + "; a new library begins");
    return true;
}
} // namespace zelvo

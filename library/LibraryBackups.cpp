#include "library/LibraryBackups.h"

#include "core/Log.h"
#include "library/Database.h"

#include <sqlite3.h>

namespace zelvo
{
namespace
{
const juce::String prefix ("library-");
const juce::String suffix (".db");
const juce::String unfinished (".partial");
constexpr int stampLength = 17; // YYYY-MM-DD-HHMMSS

bool isStamp (const juce::String& text)
{
    if (text.length() != stampLength)
        return false;

    for (int i = 0; i < stampLength; ++i)
    {
        const bool dash = i == 4 || i == 7 || i == 10;
        if (dash ? text[i] != '-' : ! juce::CharacterFunctions::isDigit (text[i]))
            return false;
    }
    return true;
}

// The first row of a quick check, or why it could not run.
juce::String quickCheck (sqlite3* connection)
{
    sqlite3_stmt* check = nullptr;
    juce::String verdict ("no answer");
    if (sqlite3_prepare_v2 (connection, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK
        && sqlite3_step (check) == SQLITE_ROW)
        verdict = juce::String::fromUTF8 (reinterpret_cast<const char*> (sqlite3_column_text (check, 0)));
    sqlite3_finalize (check);
    return verdict;
}

// Copies the whole source into a new file, then makes that file a plain
// database of its own, with no write-ahead log beside it. SQLite's result.
int copyDatabase (sqlite3* source, const juce::File& target, juce::String& message)
{
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2 (target.getFullPathName().toRawUTF8(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
    {
        // In one step: the copy is one consistent moment of the source, and
        // writers on other connections go on meanwhile.
        if (auto* backup = sqlite3_backup_init (copy, "main", source, "main"))
        {
            rc = sqlite3_backup_step (backup, -1);
            sqlite3_backup_finish (backup);
        }
        else
        {
            rc = sqlite3_errcode (copy);
        }

        if (rc == SQLITE_DONE)
            rc = sqlite3_exec (copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) == SQLITE_OK ? SQLITE_DONE
                                                                                                              : sqlite3_errcode (copy);
    }

    if (rc != SQLITE_DONE)
        message = juce::String::fromUTF8 (sqlite3_errstr (rc));
    sqlite3_close (copy);
    return rc;
}
} // namespace

LibraryBackups::LibraryBackups (const juce::File& folder) : location (folder)
{
}

juce::String LibraryBackups::stamp (juce::Time time)
{
    return juce::String::formatted ("%04d-%02d-%02d-%02d%02d%02d", time.getYear(), time.getMonth() + 1,
                                    time.getDayOfMonth(), time.getHours(), time.getMinutes(), time.getSeconds());
}

std::optional<juce::Time> LibraryBackups::timeOf (const juce::File& backup)
{
    const auto name = backup.getFileName();
    if (! name.startsWith (prefix) || ! name.endsWith (suffix))
        return std::nullopt;

    const auto text = name.substring (prefix.length(), name.length() - suffix.length());
    if (! isStamp (text))
        return std::nullopt;

    const auto number = [&] (int start, int length) { return text.substring (start, start + length).getIntValue(); };
    return juce::Time (number (0, 4), number (5, 2) - 1, number (8, 2), number (11, 2), number (13, 2), number (15, 2), 0, true);
}

juce::Array<juce::File> LibraryBackups::list() const
{
    juce::Array<juce::File> backups;
    for (const auto& file : location.findChildFiles (juce::File::findFiles, false, prefix + "*" + suffix))
        if (timeOf (file))
            backups.add (file);

    // The names sort in the order the backups were made.
    std::sort (backups.begin(), backups.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() > b.getFileName(); });
    return backups;
}

bool LibraryBackups::isDue (juce::Time now) const
{
    const auto latest = newest();
    if (latest == juce::File())
        return true;

    const auto day = [] (juce::Time t) { return stamp (t).substring (0, 10); };
    return day (*timeOf (latest)) != day (now);
}

juce::File LibraryBackups::make (Database& source, juce::Time now)
{
    if (! source.allowsWrites())
        return {};

    if (! location.isDirectory() && ! location.createDirectory())
    {
        Log::warning ("database", "Couldn't back up the library: the backups folder couldn't be made");
        return {};
    }

    removeUnfinished();

    // One made this very second is replaced too: the newer copy holds more.
    const auto target = location.getChildFile (prefix + stamp (now) + suffix);

    // Under a name of its own until it is whole, so that a copy cut short is
    // never taken for a backup.
    const auto partial = location.getChildFile (target.getFileName() + unfinished);

    juce::String message;
    const int rc = copyDatabase (source.handle(), partial, message);
    if (rc != SQLITE_DONE)
    {
        // A full disk under the backups folder says nothing about the library itself.
        if (Database::revealsDamage (rc))
            source.noteFailure (rc, message);
        Log::warning ("database", "Couldn't back up the library: " + message);
        partial.deleteFile();
        return {};
    }

    // Damage found meanwhile on another connection may be in the copy too.
    if (! source.allowsWrites() || ! partial.moveFileTo (target))
    {
        partial.deleteFile();
        return {};
    }

    removeOlderOfTheSameDay (target);
    removeAllButNewest();
    Log::info ("database", "Library backed up");
    return target;
}

bool LibraryBackups::isIntact (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    sqlite3* connection = nullptr;
    const bool opened = sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    const bool intact = opened && quickCheck (connection) == "ok";
    sqlite3_close (connection);
    return intact;
}

void LibraryBackups::removeAllButNewest() const
{
    const auto backups = list();
    for (int i = kept; i < backups.size(); ++i)
        backups[i].deleteFile();
}

void LibraryBackups::removeOlderOfTheSameDay (const juce::File& backup) const
{
    // One a day: the newer copy of the day holds all the older one did, and more.
    const auto day = backup.getFileName().substring (0, prefix.length() + 10);
    for (const auto& file : list())
        if (file != backup && file.getFileName().startsWith (day))
            file.deleteFile();
}

void LibraryBackups::removeUnfinished() const
{
    // Only this class writes here, one backup at a time: what is left
    // unfinished was cut short by the end of an earlier run.
    for (const auto& file : location.findChildFiles (juce::File::findFiles, false, prefix + "*" + suffix + unfinished))
        file.deleteFile();
}
} // namespace zelvo

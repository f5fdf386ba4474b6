#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
class Database;

/** The folder of daily copies of the library database. Each is a whole,
    self-contained database file made while the program runs (SQLite's online
    backup), named library-YYYY-MM-DD-HHMMSS.db after the local time it was
    made. There is one a day, the newest of that day, and the newest three
    are kept. Files of other names in the folder are left alone. Any thread,
    one at a time. */
class LibraryBackups
{
public:
    static constexpr int kept = 3;

    explicit LibraryBackups (const juce::File& folder);

    const juce::File& folder() const noexcept { return location; }

    /** Every backup, newest first. */
    juce::Array<juce::File> list() const;

    /** The newest backup, or a default File when there is none. */
    juce::File newest() const { return list()[0]; }

    /** When the backup was made, read from its name; nothing for other names. */
    static std::optional<juce::Time> timeOf (const juce::File& backup);

    /** True unless a backup was made on the (local) day of now. */
    bool isDue (juce::Time now) const;

    /** Copies the open database into a new backup named after now, then
        removes the day's older backup and all but the newest three. Nothing is made from a database that
        is not open or is known to have a problem, before the copy or by the
        time it is done. The new backup, or a default File. */
    juce::File make (Database& source, juce::Time now);

    /** The local time as YYYY-MM-DD-HHMMSS, the way backups and files put
        aside are dated. */
    static juce::String stamp (juce::Time time);

    /** Whether the file is a database that passes SQLite's quick check. It is
        only read. */
    static bool isIntact (const juce::File& file);

private:
    void removeAllButNewest() const;
    void removeOlderOfTheSameDay (const juce::File& backup) const;
    void removeUnfinished() const;

    juce::File location;
};
} // namespace zelvo

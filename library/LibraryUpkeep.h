#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace zelvo
{
class Database;

/** Looks after the library database once the program has started, on a
    thread of its own ("Library upkeep") with its own connection, so that
    start-up does not wait for it: first SQLite's quick check looks the whole
    file over for damage (what it finds is reported to every connection
    through the file's DatabaseHealth), then, when the file is sound and
    today's backup has not been made yet, it is made. */
class LibraryUpkeep : private juce::Thread
{
public:
    /** Without a backups folder nothing is backed up. */
    LibraryUpkeep (const juce::File& databaseFile, const juce::File& backupsFolder);

    /** Cuts a check short and waits for a backup being made. */
    ~LibraryUpkeep() override;

    void start();

    /** True once the check, and the backup when one was due, are through. */
    bool isFinished() const noexcept { return finished.load(); }

private:
    void run() override;

    /** True when the quick check went through and found nothing wrong. */
    bool isSound (Database& db);

    const juce::File databaseFile;
    const juce::File backupsFolder;
    std::atomic<bool> finished { false };

    JUCE_DECLARE_NON_COPYABLE (LibraryUpkeep)
};
} // namespace zelvo

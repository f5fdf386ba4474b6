#pragma once

#include "analysis/AnalysisQueue.h"
#include "library/DatabaseSettings.h"
#include "library/Library.h"
#include "library/LibraryUpkeep.h"
#include "metadata/FolderWatcher.h"
#include "metadata/LibraryScanner.h"

#include <functional>
#include <optional>

namespace zelvo
{
/** Keeps the library in step with the music folders and keeps it safe: the
    scanner and the folder watcher that feeds it, the day's backup that
    follows the user's changes and the last one at quit, and the scan that
    finds again what a scan found while nothing could be stored.
    Message thread only. */
class LibraryCare
{
public:
    /** The library, settings and analysis must outlive the care. A backups
        folder that is not set means no backups are made. */
    LibraryCare (Library& library, DatabaseSettings& settings, AnalysisQueue& analysis,
                 const juce::File& database, const juce::File& backupsFolder);
    ~LibraryCare();

    /** Called on the message thread once the library holds what a scan
        report brought. */
    std::function<void (const ScanReport&)> onScanned;

    /** Starts the upkeep, the periodic scan and the first scan. */
    void start();

    /** Scans every music folder and follows any folder added since. */
    void rescan();

    /** Follows the library's music folders as they are now (after one went). */
    void followFolders();

    void setPeriodicScanMinutes (int minutes);
    int periodicScanMinutes() const;

    /** Changes stop reaching the library file (with why) or reach it again
        (nothing): once they do, what was kept meanwhile is stored and what a
        scan could not store is found again. True when that began a scan. */
    bool writesChanged (const std::optional<WriteTrouble>& trouble);

    /** Stops the watcher and the scanner and makes the backup due at quit.
        Nothing calls back afterwards. */
    void stop();

    LibraryScanner& scanner() noexcept { return libraryScanner; }
    FolderWatcher& watcher() noexcept { return folderWatcher; }

private:
    void scanReported (const ScanReport& report);

    Library& library;
    DatabaseSettings& settings;
    AnalysisQueue& analysis;
    LibraryScanner libraryScanner;
    // Feeds the scanner; both stop before either is taken apart.
    FolderWatcher folderWatcher { [this] (std::vector<ScanTarget> changed)
                                  { libraryScanner.requestFolderScan (std::move (changed)); } };
    LibraryUpkeep upkeep;
    bool scanLeftChangesUnsaved = false;
    bool stopped = false;

    JUCE_DECLARE_NON_COPYABLE (LibraryCare)
};
} // namespace zelvo

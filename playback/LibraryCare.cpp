#include "playback/LibraryCare.h"

#include "core/SettingsKeys.h"

namespace zelvo
{
namespace
{
constexpr int longestPeriodMinutes = 24 * 60;
}

LibraryCare::LibraryCare (Library& lib, DatabaseSettings& store, AnalysisQueue& queue,
                          const juce::File& database, const juce::File& backupsFolder)
    : library (lib), settings (store), analysis (queue),
      libraryScanner (database),
      upkeep (database, backupsFolder)
{
    libraryScanner.onFinished = [this] (const ScanReport& report) { scanReported (report); };
    libraryScanner.isBeingWritten = [this] (const std::string& path) { return folderWatcher.isBeingWritten (path); };
    // The day's backup follows what the user changes, not the start.
    library.userWrites().onWritten = [this] { upkeep.libraryChanged(); };
}

LibraryCare::~LibraryCare()
{
    stop();
}

void LibraryCare::start()
{
    upkeep.start();
    folderWatcher.setPeriodicScan (periodicScanMinutes() * 60 * 1000LL);
    rescan();
}

void LibraryCare::rescan()
{
    JUCE_ASSERT_MESSAGE_THREAD
    libraryScanner.requestScan();
    // A folder added before a rescan is followed from now on.
    followFolders();
}

void LibraryCare::followFolders()
{
    folderWatcher.watch (library.folders());
}

void LibraryCare::setPeriodicScanMinutes (int minutes)
{
    minutes = juce::jlimit (0, longestPeriodMinutes, minutes);
    settings.set (settingKeys::libraryPeriodicScanMinutes, juce::String (minutes));
    folderWatcher.setPeriodicScan (minutes * 60 * 1000LL);
}

int LibraryCare::periodicScanMinutes() const
{
    return (int) juce::jlimit<juce::int64> (0, longestPeriodMinutes, settings.getInt (settingKeys::libraryPeriodicScanMinutes));
}

bool LibraryCare::writesChanged (const std::optional<WriteTrouble>& trouble)
{
    if (trouble || stopped)
        return false;

    // Settings changed meanwhile are stored now; what a scan found while
    // nothing could be stored is found again.
    settings.storeKept();
    if (! scanLeftChangesUnsaved && ! libraryScanner.isScanning())
        return false;
    rescan();
    return true;
}

void LibraryCare::stop()
{
    if (stopped)
        return;
    stopped = true;

    // The watcher feeds the scanner and the scanner asks the watcher which
    // files are being written: both stop before either is taken apart.
    folderWatcher.stop();
    libraryScanner.stop();
    libraryScanner.onFinished = nullptr;
    library.userWrites().onWritten = nullptr;
    upkeep.backUpBeforeQuitting();
}

void LibraryCare::scanReported (const ScanReport& report)
{
    library.applyChanges (report.written, report.removed);
    analysis.notify();

    if (report.finished)
        scanLeftChangesUnsaved = report.progress.notStored > 0;

    if (onScanned)
        onScanned (report);
}
} // namespace zelvo

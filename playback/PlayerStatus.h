#pragma once

#include "library/DatabaseProblem.h"
#include "library/WriteTrouble.h"
#include "metadata/ScanProgress.h"

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The one line of status the navigation bar and the settings page show:
    what the player last had to say, in the user's words. A message stays
    until another one replaces it; once the library has a problem, the
    scanner's lines no longer do, since they would claim all is well. The
    same holds while changes do not reach the library, and a scan whose
    changes were not all stored never says the library is up to date. */
class PlayerStatus
{
public:
    const juce::String& text() const noexcept { return line; }

    /** Replaces the line; false when it already said exactly that. */
    bool set (const juce::String& text);

    void showCouldntPlay (const juce::File& file);
    void showScanProgress (const ScanProgress& progress);
    void showScanFinished (size_t songsInLibrary, const ScanProgress& progress);
    void showDeviceError (const juce::String& error);
    void showLibraryProblem (const DatabaseProblem& problem);
    /** Changes stopped reaching the library (with why), or reach it again (nothing). */
    void showWriteTrouble (const std::optional<WriteTrouble>& trouble);

private:
    juce::String line;
    bool libraryTroubled = false;
    std::optional<WriteTrouble> writesFailing;
};
} // namespace zelvo

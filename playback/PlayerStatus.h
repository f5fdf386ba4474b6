#pragma once

#include "library/DatabaseProblem.h"
#include "metadata/ScanProgress.h"

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The one line of status the navigation bar and the settings page show:
    what the player last had to say, in the user's words. A message stays
    until another one replaces it; once the library has a problem, the
    scanner's lines no longer do, since they would claim all is well. */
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

private:
    juce::String line;
    bool libraryTroubled = false;
};
} // namespace zelvo

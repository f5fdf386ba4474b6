#pragma once

#include "metadata/ScanProgress.h"

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The one line of status the navigation bar and the settings page show:
    what the player last had to say, in the user's words. A message stays
    until another one replaces it. */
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

private:
    juce::String line;
};
} // namespace zelvo

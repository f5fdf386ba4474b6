/*
 * Wires the cover finder to the player. The constructor hooks the finder's stored-cover callback
 * and registers for player and settings events, and the destructor undoes all three. start()
 * applies the online-covers setting before running the finder.
 */
#include "playback/CoverFinderLink.h"

#include "online/CoverFinder.h"

namespace zelvo
{
CoverFinderLink::CoverFinderLink (Player& p, CoverFinder& f) : player (p), finder (f)
{
    finder.onCoverStored = [this] (juce::int64 songId) { coverStored (songId); };
    player.addListener (this);
    player.settings().addListener (this);
}

CoverFinderLink::~CoverFinderLink()
{
    // Cleared so the finder no longer calls into this object once it is gone.
    finder.onCoverStored = nullptr;
    player.settings().removeListener (this);
    player.removeListener (this);
}

void CoverFinderLink::start()
{
    finder.setEnabled (player.settings().getBool (settingKeys::coversOnline));
    finder.start();
}

void CoverFinderLink::libraryScanned (const ScanReport& report)
{
    // Any scan report restarts the walk; only a finished one activates it.
    finder.setRestart();
    if (report.finished)
        finder.setActive();
}

void CoverFinderLink::settingChanged (const juce::String& key)
{
    if (key == settingKeys::coversOnline.name)
        finder.setEnabled (player.settings().getBool (settingKeys::coversOnline));
}

void CoverFinderLink::coverStored (juce::int64 songId)
{
    player.artworkCache().invalidate (songId);
    player.library().reloadSong (songId);
    if (onCoverStored)
        onCoverStored (songId);
}
} // namespace zelvo

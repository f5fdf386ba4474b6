#pragma once

#include "core/Settings.h"
#include "playback/Player.h"

#include <functional>

namespace zelvo
{
class CoverFinder;

/** Connects the cover finder to the player: its walk restarts when the
    library changes and becomes active once the first scan is complete; it
    follows the covers.online setting; a cover it stores reaches the artwork
    cache and the library's record of the song. Message thread only. */
class CoverFinderLink : private Player::Listener,
                        private Settings::Listener
{
public:
    CoverFinderLink (Player& player, CoverFinder& finder);
    ~CoverFinderLink() override;

    /** Switches the finder by the setting and starts its thread. */
    void start();

    /** Called once a cover found for the song has reached the artwork cache
        and the library. */
    std::function<void (juce::int64 songId)> onCoverStored;

private:
    void libraryScanned (const ScanReport& report) override;
    void settingChanged (const juce::String& key) override;
    void coverStored (juce::int64 songId);

    Player& player;
    CoverFinder& finder;

    JUCE_DECLARE_NON_COPYABLE (CoverFinderLink)
};
} // namespace zelvo

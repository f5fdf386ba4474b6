#pragma once

#include <vector>

namespace zelvo
{
/** One key of the settings store: its name, how its text reads, and the
    value that an absent key stands for. Defaults are never written; they
    live here so that every reader of a key agrees on them. */
struct SettingKey
{
    enum class Type
    {
        text,
        boolean, // "1" or "0"
        integer, // decimal
        real     // decimal, with a point
    };

    const char* name;
    Type type;
    const char* defaultValue;
};

namespace settingKeys
{
extern const SettingKey uiTheme, windowBounds, windowHideOnClose, miniBounds, miniAlwaysOnTop,
                        playerVolume, playerMuted, playerRate, playerKeylock, playerShuffle, playerRepeat,
                        playerQueue, playerQueueIndex, playerPosition, audioDevice,
                        playerGapless, playerCrossfade, playerCrossfadeSeconds, playerSmartTransitions,
                        playerLevelling, playerLevellingReference, playerPreamp, playerPreferGainTags,
                        playerPeakProtection,
                        eqEnabled, eqGains, eqPreset, songsSort,
                        analysisBackground, coversOnline, lyricsOnline,
                        lastfmApiKey, lastfmSecret, lastfmSession, lastfmUser, lastfmScrobble, lastfmNowPlaying,
                        cdFormat, cdFolder, cdEject, libraryPeriodicScanMinutes;
} // namespace settingKeys

/** Every key above, in the order they are declared. */
const std::vector<SettingKey>& allSettingKeys();
} // namespace zelvo

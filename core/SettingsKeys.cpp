#include "core/SettingsKeys.h"

namespace zelvo
{
namespace settingKeys
{
using Type = SettingKey::Type;

// "dark", "light" or "system".
const SettingKey uiTheme { "ui.theme", Type::text, "dark" };
// The framework's window-state text; empty opens the window at its first size.
const SettingKey windowBounds { "window.bounds", Type::text, "" };
const SettingKey windowHideOnClose { "window.hideOnClose", Type::boolean, "1" };
// "x y width height"; empty places the mini player at its first size.
const SettingKey miniBounds { "mini.bounds", Type::text, "" };
const SettingKey miniAlwaysOnTop { "mini.alwaysOnTop", Type::boolean, "0" };

// 0 ... 1; reals are written with six decimals.
const SettingKey playerVolume { "player.volume", Type::real, "0.8" };
const SettingKey playerMuted { "player.muted", Type::boolean, "0" };
// The speed factor, 0.25 ... 4.
const SettingKey playerRate { "player.rate", Type::real, "1" };
const SettingKey playerKeylock { "player.keylock", Type::boolean, "1" };
const SettingKey playerShuffle { "player.shuffle", Type::boolean, "0" };
const SettingKey playerRepeat { "player.repeat", Type::integer, "0" };
// The play queue's own text form.
const SettingKey playerQueue { "player.queue", Type::text, "" };
const SettingKey playerQueueIndex { "player.queueIndex", Type::integer, "0" };
// Seconds into the current song.
const SettingKey playerPosition { "player.position", Type::real, "0" };
// The audio device manager's state as XML; empty means the default device.
const SettingKey audioDevice { "audio.device", Type::text, "" };
// How one song leads into the next: joined without a gap, crossfaded over
// 1 ... 12 seconds, and (smart) album tracks in order joined even then.
const SettingKey playerGapless { "player.gapless", Type::boolean, "1" };
const SettingKey playerCrossfade { "player.crossfade", Type::boolean, "0" };
const SettingKey playerCrossfadeSeconds { "player.crossfadeSeconds", Type::real, "6" };
const SettingKey playerSmartTransitions { "player.smartTransitions", Type::boolean, "1" };
// Volume levelling: "off", "track", "album" or "auto" (album gain while an
// album plays in order); the loudness songs are brought to (LUFS); a gain in
// dB (-6 ... +6) on top; whether gain tags in files win over measurements;
// and whether a song's true peak is kept at or below -1 dBTP.
const SettingKey playerLevelling { "player.levelling", Type::text, "auto" };
const SettingKey playerLevellingReference { "player.levellingReference", Type::real, "-18" };
const SettingKey playerPreamp { "player.preamp", Type::real, "0" };
const SettingKey playerPreferGainTags { "player.preferGainTags", Type::boolean, "1" };
const SettingKey playerPeakProtection { "player.peakProtection", Type::boolean, "1" };

const SettingKey eqEnabled { "eq.enabled", Type::boolean, "1" };
// Up to ten band gains in dB, separated by commas.
const SettingKey eqGains { "eq.gains", Type::text, "" };
// A preset's name, or "Custom".
const SettingKey eqPreset { "eq.preset", Type::text, "Flat" };
// A SongSort value.
const SettingKey songsSort { "songs.sort", Type::integer, "0" };

const SettingKey analysisBackground { "analysis.background", Type::boolean, "1" };
const SettingKey coversOnline { "covers.online", Type::boolean, "1" };
const SettingKey lyricsOnline { "lyrics.online", Type::boolean, "1" };

const SettingKey lastfmApiKey { "lastfm.apiKey", Type::text, "" };
// The shared secret and the session key are credentials: they are bound for
// the desktop's keyring, and neither they nor the API key may ever be logged.
const SettingKey lastfmSecret { "lastfm.secret", Type::text, "" };
const SettingKey lastfmSession { "lastfm.session", Type::text, "" };
const SettingKey lastfmUser { "lastfm.user", Type::text, "" };
const SettingKey lastfmScrobble { "lastfm.scrobble", Type::boolean, "0" };
const SettingKey lastfmNowPlaying { "lastfm.nowPlaying", Type::boolean, "0" };

// "flac" or "aac".
const SettingKey cdFormat { "cd.format", Type::text, "flac" };
// Where imports are written; empty until the user picks a folder.
const SettingKey cdFolder { "cd.folder", Type::text, "" };
const SettingKey cdEject { "cd.eject", Type::boolean, "1" };

// How often, in minutes, library folders that cannot be watched (network and
// FUSE mounts, or past the system's limit of watches) are scanned; 0: never.
const SettingKey libraryPeriodicScanMinutes { "library.periodicScanMinutes", Type::integer, "15" };
} // namespace settingKeys

const std::vector<SettingKey>& allSettingKeys()
{
    using namespace settingKeys;
    static const std::vector<SettingKey> keys {
        uiTheme, windowBounds, windowHideOnClose, miniBounds, miniAlwaysOnTop,
        playerVolume, playerMuted, playerRate, playerKeylock, playerShuffle, playerRepeat,
        playerQueue, playerQueueIndex, playerPosition, audioDevice,
        playerGapless, playerCrossfade, playerCrossfadeSeconds, playerSmartTransitions,
        playerLevelling, playerLevellingReference, playerPreamp, playerPreferGainTags, playerPeakProtection,
        eqEnabled, eqGains, eqPreset, songsSort,
        analysisBackground, coversOnline, lyricsOnline,
        lastfmApiKey, lastfmSecret, lastfmSession, lastfmUser, lastfmScrobble, lastfmNowPlaying,
        cdFormat, cdFolder, cdEject, libraryPeriodicScanMinutes,
    };
    return keys;
}
} // namespace zelvo

#pragma once

namespace zelvo::bench
{
/** Points every online service at a closed port on this machine (unless the
    caller's environment already names an address), so that a benchmark's
    player never reaches the internet and no network time enters a figure. */
void keepServicesOffline();

/** The same, as environment entries for a program a script starts. */
inline constexpr const char* offlineServiceVariables[] = {
    "ZELVO_LRCLIB_URL", "ZELVO_DEEZER_URL", "ZELVO_ITUNES_URL",
    "ZELVO_LASTFM_URL", "ZELVO_MUSICBRAINZ_URL", "ZELVO_COVERART_URL"
};
} // namespace zelvo::bench

/*
 * Relays player events to Last.fm while registered as a player listener: now-playing on autoplayed
 * song changes and resumes, and a scrobble for counted plays longer than shortestScrobbledSeconds.
 */
#include "playback/LastFmLink.h"

#include "online/LastFm.h"

namespace zelvo
{
LastFmLink::LastFmLink (Player& p, LastFm& service) : player (p), lastFm (service)
{
    player.addListener (this);
}

LastFmLink::~LastFmLink()
{
    player.removeListener (this);
}

Song LastFmLink::withLength (Song song) const
{
    // Only the current song can be measured; any other song without a duration keeps zero and is
    // never scrobbled.
    if (song.duration <= 0.0 && song.id == player.currentSongId())
        song.duration = player.length();
    return song;
}

void LastFmLink::songChanged (const Song& song, bool autoplay)
{
    if (autoplay)
        lastFm.nowPlaying (withLength (song));
}

void LastFmLink::playResumed (const Song& song)
{
    lastFm.nowPlaying (withLength (song));
}

void LastFmLink::playCounted (const Song& song, juce::int64 startedAt)
{
    const auto played = withLength (song);
    if (played.duration > shortestScrobbledSeconds)
        lastFm.scrobble (played, startedAt);
}
} // namespace zelvo

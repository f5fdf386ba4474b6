#pragma once

#include "playback/Player.h"

namespace zelvo
{
class LastFm;

/** Tells Last.fm what the player plays: a now-playing update when a song
    starts or resumes, and a scrobble once a song longer than 30 seconds
    counts as played. Message thread only. */
class LastFmLink : private Player::Listener
{
public:
    LastFmLink (Player& player, LastFm& lastFm);
    ~LastFmLink() override;

    /** Plays only count for scrobbling on songs longer than this. */
    static constexpr double shortestScrobbledSeconds = 30.0;

private:
    void songChanged (const Song& song, bool autoplay) override;
    void playResumed (const Song& song) override;
    void playCounted (const Song& song, juce::int64 startedAt) override;
    /** The song with the length the player measured when its tags gave none. */
    Song withLength (Song song) const;

    Player& player;
    LastFm& lastFm;

    JUCE_DECLARE_NON_COPYABLE (LastFmLink)
};
} // namespace zelvo

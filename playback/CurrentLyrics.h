#pragma once

#include "core/LivenessFlag.h"
#include "library/LyricsTable.h"
#include "online/Lyrics.h"
#include "playback/Player.h"

#include <functional>

namespace zelvo
{
class LrcLib;

/** The lyrics of the player's current song, following it from song to song:
    from the song's own files, else from those found online earlier, else
    looked up at LRCLIB (when the setting allows and the song has an
    artist), storing what the lookup finds. Says when they change through
    onChanged. Message thread only. */
class CurrentLyrics : private Player::Listener
{
public:
    CurrentLyrics (Player& player, LrcLib& lrcLib);
    ~CurrentLyrics() override;

    const Lyrics& lyrics() const noexcept { return current; }
    /** A lookup for the current song is on its way. */
    bool isSearching() const noexcept { return searching; }
    /** The last lookup could not reach the service. */
    bool isBusy() const noexcept { return busy; }

    /** Looks the current song up online now, whatever is stored and whatever
        the setting says. */
    void searchOnline();

    /** Called when the lyrics or the state of their lookup changed. */
    std::function<void()> onChanged;

private:
    void songChanged (const Song& song, bool autoplay) override;
    void songCleared() override;
    void answerArrived (Player::SongId id, const Lyrics& found, bool serviceBusy);
    void changed();

    Player& player;
    LrcLib& lrcLib;
    LyricsTable table;
    LivenessFlag alive;

    Lyrics current;
    bool searching = false;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE (CurrentLyrics)
};
} // namespace zelvo

/*
 * Keeps the current song's lyrics. Each song change resets the state, tries the song's own files
 * and then the stored table, and falls back to an online lookup whose answer is dropped unless
 * that song is still current. Every state change ends in changed(), which calls onChanged if it is
 * set.
 */
#include "playback/CurrentLyrics.h"

#include "online/LrcLib.h"

namespace zelvo
{
CurrentLyrics::CurrentLyrics (Player& p, LrcLib& service)
    : player (p), lrcLib (service), table (p.library().database())
{
    player.addListener (this);
}

CurrentLyrics::~CurrentLyrics()
{
    // Clearing the shared flag makes a lookup that answers after destruction skip answerArrived,
    // since its callback captured this.
    alive.clear();
    player.removeListener (this);
}

void CurrentLyrics::songChanged (const Song& song, bool)
{
    current = {};
    searching = false;
    busy = false;

    current = Lyrics::loadForFile (juce::File (song.path));
    if (current.isEmpty())
        if (const auto stored = table.find (song.id))
            current = Lyrics::parse (stored->text, stored->source);

    // A lookup starts only with empty lyrics, a known artist and the setting on; searchOnline
    // reports the searching state itself, so changed() is not called twice.
    if (current.isEmpty() && song.artist.isNotEmpty() && player.settings().getBool (settingKeys::lyricsOnline))
        searchOnline();
    else
        changed();
}

void CurrentLyrics::songCleared()
{
    current = {};
    searching = false;
    busy = false;
    changed();
}

void CurrentLyrics::searchOnline()
{
    const auto song = player.currentSongInfo();
    if (! song)
        return;

    searching = true;
    busy = false;
    changed();

    const auto id = song->id;
    // A file whose tags gave no length is measured by its decoder.
    const auto length = song->duration > 0.0 ? song->duration : player.length();
    lrcLib.fetch (song->artist, song->title, song->album, length,
                  [this, flag = alive.share(), id] (const Lyrics& found, bool serviceBusy)
                  {
                      if (flag->load())
                          answerArrived (id, found, serviceBusy);
                  });
}

void CurrentLyrics::answerArrived (Player::SongId id, const Lyrics& found, bool serviceBusy)
{
    // An answer for a song that is no longer current is discarded and leaves the state untouched.
    if (player.currentSongId() != id)
        return;

    searching = false;
    busy = serviceBusy;
    if (! found.isEmpty())
    {
        current = found;
        table.store (id, found.source, found.synced, found.toText(), juce::Time::currentTimeMillis());
    }
    changed();
}

void CurrentLyrics::changed()
{
    if (onChanged)
        onChanged();
}
} // namespace zelvo

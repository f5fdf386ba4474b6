/*
 * Declares the page for one album: it holds the album and artist names, a song table, play,
 * shuffle and back buttons, the summed length, the year, the song whose cover is used and the
 * rectangle the cover is drawn in. It hears library changes through Player::Listener and change
 * broadcasts through ChangeListener. facts builds the line under the artist from these values.
 */
#pragma once

#include "playback/Player.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Page.h"
#include "ui/PillButton.h"
#include "ui/RefreshPacer.h"
#include "ui/SongTable.h"

namespace zelvo
{
/** One album: its cover and facts on top, its songs below. */
class AlbumPage : public Page,
                  private juce::ChangeListener,
                  private Player::Listener
{
public:
    AlbumPage (Player& player, Navigator& navigator);
    ~AlbumPage() override;

    void show (const Route& route) override;
    void refresh() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    SongTable& table() noexcept { return songs; }
    /** The line under the artist: year (when known), count and length. */
    juce::String facts() const;
    juce::Rectangle<int> coverBounds() const noexcept { return cover; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void libraryChanged() override;

    Player& player;
    juce::String album, artist;
    SongTable songs;
    PillButton play { "Play", Icons::playArrow };
    PillButton shuffle { "Shuffle and Play", Icons::shuffle };
    IconButton backButton { Icons::arrowBack, "Back" };
    double total = 0.0;
    int year = 0;
    juce::int64 coverSong = 0;
    juce::Rectangle<int> cover;
    // The callback captures this; as the last member the pacer is destroyed first, before the
    // members its refresh call uses.
    RefreshPacer pacer { [this] { refresh(); } };
};
} // namespace zelvo

/*
 * Declares the artist page: a Page that hears library changes through Player::Listener and holds
 * the artist name, a song table, play, shuffle, favourite and back buttons, and the summed length
 * of the shown songs.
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
/** The songs of one artist, with play buttons and the artist's favourite mark. */
class ArtistPage : public Page, private Player::Listener
{
public:
    ArtistPage (Player& player, Navigator& navigator);
    ~ArtistPage() override;

    void show (const Route& route) override;
    void refresh() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    const juce::String& artist() const noexcept { return name; }
    SongTable& table() noexcept { return songs; }
    IconButton& favouriteButton() noexcept { return favourite; }
    juce::String subtitle() const;

private:
    void libraryChanged() override;

    Player& player;
    juce::String name;
    SongTable songs;
    PillButton play { "Play", Icons::playArrow };
    PillButton shuffle { "Shuffle and Play", Icons::shuffle };
    IconButton favourite { Icons::favoriteBorder, "Favourite artist" };
    IconButton backButton { Icons::arrowBack, "Back" };
    double total = 0.0;
    // The callback captures this; declared last, the pacer is destroyed first, before the members
    // refresh touches.
    RefreshPacer pacer { [this] { refresh(); } };
};
} // namespace zelvo

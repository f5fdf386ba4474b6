/*
 * Shows the songs of one artist, named by the route, with play, shuffle, favourite and back
 * buttons. show stores the name and calls refresh, which reloads the songs, sums their length for
 * the subtitle and sets the favourite icon. Library changes reach libraryChanged and go through
 * the pacer, which calls refresh back.
 */
#include "ui/ArtistPage.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/Navigator.h"

namespace zelvo
{
ArtistPage::ArtistPage (Player& p, Navigator& navigator)
    : player (p), songs (p, navigator, SongTable::Mode::library)
{
    shuffle.setPrimary (true);
    play.onClick = [this] { player.playSongs (Library::idsOf (songs.songs()), 0, false); };
    shuffle.onClick = [this] { player.playSongs (Library::idsOf (songs.songs()), 0, true); };
    favourite.onClick = [this] { player.library().setFavouriteArtist (name, ! player.library().isFavouriteArtist (name)); };
    backButton.onClick = [&navigator] { navigator.back(); };
    // A change in the table reloads the whole page, including the total and the favourite mark.
    songs.onChange = [this] { refresh(); };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &songs, &play, &shuffle, &favourite, &backButton })
        addAndMakeVisible (c);

    player.addListener (this);
}

ArtistPage::~ArtistPage()
{
    // Undoes the registration made in the constructor, so the player no longer calls this page
    // once it is destroyed.
    player.removeListener (this);
}

void ArtistPage::show (const Route& route)
{
    name = route.name;
    refresh();
}

void ArtistPage::refresh()
{
    // Drops any pending paced request, since this call already brings the page up to date.
    pacer.cancel();
    auto list = player.library().songsByArtist (name);
    total = 0.0;
    for (const auto& song : list)
        total += song.duration;
    songs.setSongs (std::move (list));

    const bool isFavourite = player.library().isFavouriteArtist (name);
    favourite.setIcon (isFavourite ? Icons::favorite : Icons::favoriteBorder);
    favourite.setActive (isFavourite);
    repaint();
}

juce::String ArtistPage::subtitle() const
{
    return joinSubtitle ({ countText ((int) songs.songs().size(), "song"), Library::formatDuration (total) });
}

void ArtistPage::libraryChanged()
{
    // A hidden page is not refreshed here; show refreshes it when it is next opened.
    if (isShowing())
        pacer.request();
}

void ArtistPage::paint (juce::Graphics& g)
{
    paintHeader (g, name, subtitle());
}

void ArtistPage::resized()
{
    const auto bounds = getLocalBounds();
    const auto rest = layoutHeader (bounds.withTrimmedLeft (36), { &favourite, &play, &shuffle });
    // The back button sits in the 36-pixel strip trimmed off the header's left, centred on the
    // title line.
    backButton.setBounds (8, getTitleArea().getCentreY() - 16, 32, 32);
    songs.setBounds (bounds.withTop (rest.getY()).withTrimmedLeft (20).withTrimmedRight (20).withTrimmedBottom (4));
}
} // namespace zelvo

/*
 * Builds the artist grid. Each library artist gets one round card, subtitled with its song count
 * plus a mark when it is a favourite. Clicking opens the artist page. Play and the menu look the
 * artist's songs up by name only when an item is chosen. The artist count is kept for subtitle.
 */
#include "ui/ArtistsPage.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"

namespace zelvo
{
ArtistsPage::ArtistsPage (Player& p, Navigator& n) : GridPage (p), navigator (n)
{
}

juce::String ArtistsPage::subtitle() const
{
    return countText (count, "artist");
}

std::vector<CardGrid::Card> ArtistsPage::makeCards()
{
    const auto artists = player.library().artists();
    count = (int) artists.size();

    std::vector<CardGrid::Card> cards;
    cards.reserve (artists.size());
    auto* p = &player;
    auto* nav = &navigator;

    for (const auto& artist : artists)
    {
        CardGrid::Card card;
        card.title = artist.name;
        card.subtitle = countText (artist.songCount, "song") + (artist.isFavourite ? juce::String::fromUTF8 ("  \xe2\x99\xa5") : juce::String());
        card.artSongId = artist.coverSongId;
        card.icon = Icons::person;
        card.round = true;

        const auto name = artist.name;
        auto play = [p, name] (bool shuffled) { p->playSongs (Library::idsOf (p->library().songsByArtist (name)), 0, shuffled); };
        card.onClick = [nav, name] { nav->navigate ({ PageId::artist, name }); };
        card.onPlay = [play] { play (false); };
        card.onMenu = [p, name, play] (juce::PopupMenu& menu) {
            menu.addItem ("Play", [play] { play (false); });
            menu.addItem ("Shuffle and play", [play] { play (true); });
            menu.addItem ("Add to queue", [p, name] { p->addToQueue (Library::idsOf (p->library().songsByArtist (name))); });
            // The favourite state is read each time the menu opens; the label and the toggle both
            // use that reading, and the item sets its opposite.
            const bool favourite = p->library().isFavouriteArtist (name);
            menu.addItem (favourite ? "Remove from favourites" : "Add to favourites",
                          [p, name, favourite] { p->library().setFavouriteArtist (name, ! favourite); });
        };
        cards.push_back (std::move (card));
    }
    return cards;
}
} // namespace zelvo

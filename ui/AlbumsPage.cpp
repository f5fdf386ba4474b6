/*
 * Builds the album grid. makeCards turns each library album into a card whose click opens that
 * album's page and whose play button and menu play or queue the album's songs. It also stores the
 * album count that subtitle shows, so the subtitle matches the last makeCards call.
 */
#include "ui/AlbumsPage.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"

namespace zelvo
{
AlbumsPage::AlbumsPage (Player& p, Navigator& n) : GridPage (p), navigator (n)
{
}

juce::String AlbumsPage::subtitle() const
{
    return countText (count, "album");
}

std::vector<CardGrid::Card> AlbumsPage::makeCards()
{
    const auto albums = player.library().albums();
    count = (int) albums.size();

    std::vector<CardGrid::Card> cards;
    cards.reserve (albums.size());
    auto* p = &player;
    auto* nav = &navigator;

    for (const auto& album : albums)
    {
        CardGrid::Card card;
        card.title = album.album;
        card.subtitle = album.artist.isNotEmpty() ? album.artist : juce::String ("Unknown artist");
        card.artSongId = album.coverSongId;
        card.icon = Icons::album;

        const auto title = album.album;
        const auto artist = album.artist;
        // The song ids are looked up again each time an action runs, not when the card is built,
        // so a card plays the album as it is at click time; title and artist are captured by
        // value, the player by pointer.
        auto ids = [p, title, artist] { return Library::idsOf (p->library().songsOfAlbum (title, artist)); };
        auto play = [p, ids] (bool shuffled) { p->playSongs (ids(), 0, shuffled); };
        card.onClick = [nav, title, artist] { nav->navigate ({ PageId::album, title, artist }); };
        card.onPlay = [play] { play (false); };
        card.onMenu = [p, ids, play] (juce::PopupMenu& menu) {
            menu.addItem ("Play", [play] { play (false); });
            menu.addItem ("Shuffle and play", [play] { play (true); });
            menu.addItem ("Play next", [p, ids] { p->playNext (ids()); });
            menu.addItem ("Add to queue", [p, ids] { p->addToQueue (ids()); });
        };
        cards.push_back (std::move (card));
    }
    return cards;
}
} // namespace zelvo

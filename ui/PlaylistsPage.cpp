/*
 * Builds the playlists page as a grid of cards: Favourites and History first, then one card per
 * stored playlist, each opening the playlist page by id or playing its songs. refresh reads the
 * library afresh and replaces every card. Library changes refresh at once while the page is
 * visible; otherwise they set dirty, and visibilityChanged refreshes on the next showing. The New
 * and Import buttons make a playlist from a typed name or an M3U file and open it when the library
 * returns a positive id.
 */
#include "ui/PlaylistsPage.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/Dialogs.h"
#include "ui/Navigator.h"
#include "ui/PlaylistActions.h"

namespace zelvo
{
namespace
{
// The card shows the art of the first song that has any; for songs with ids 5 (no art) and 42
// (art) the result is 42, and 0 when no song has art.
juce::int64 firstWithArt (const std::vector<Song>& songs)
{
    for (const auto& song : songs)
        if (song.hasArtwork)
            return song.id;
    return 0;
}
} // namespace

PlaylistsPage::PlaylistsPage (Player& p, Navigator& n)
    : player (p), navigator (n), grid (p)
{
    newButton.setPrimary (true);
    newButton.setTooltip ("Make a new, empty playlist");
    importButton.setTooltip ("Make a playlist from an M3U file");
    newButton.onClick = [this] { createPlaylist(); };
    importButton.onClick = [this] { chooseImport(); };
    addAndMakeVisible (newButton);
    addAndMakeVisible (importButton);
    addAndMakeVisible (grid);
    // Registered for library changes; the destructor removes the listener.
    player.addListener (this);
}

PlaylistsPage::~PlaylistsPage()
{
    player.removeListener (this);
}

void PlaylistsPage::refresh()
{
    // Cleared first because this refresh covers any change that came while the page was hidden.
    dirty = false;
    auto& library = player.library();
    std::vector<CardGrid::Card> cards;

    // Built-in cards get no menu, and their play action captures the ids at refresh time, so it
    // plays the list as it was when the cards were built.
    auto builtIn = [&] (const juce::String& title, std::vector<Song> songs, int icon, juce::int64 id) {
        CardGrid::Card card;
        card.title = title;
        card.subtitle = countText ((int) songs.size(), "song");
        card.artSongId = firstWithArt (songs);
        card.icon = icon;
        // The route carries favouritesId (-1) or historyId (-2) so the playlist page knows which
        // built-in list to show.
        card.onClick = [this, id] { navigator.navigate ({ PageId::playlist, {}, {}, id }); };
        card.onPlay = [this, ids = Library::idsOf (songs)] {
            if (! ids.empty())
                player.playSongs (ids, 0, false);
        };
        cards.push_back (std::move (card));
    };
    builtIn ("Favourites", library.favourites(), Icons::favorite, favouritesId);
    // History is cut to the historyLength (500) most recent plays.
    builtIn ("History", library.recentlyPlayed (historyLength), Icons::history, historyId);

    const auto playlists = library.playlists();
    // Kept for subtitle(), which adds the two built-in cards.
    playlistCount = (int) playlists.size();
    for (const auto& entry : playlists)
    {
        CardGrid::Card card;
        card.title = entry.name;
        card.subtitle = countText (entry.songCount, "song");
        card.artSongId = entry.coverSongId;
        card.icon = Icons::queueMusic;
        // Id and name are copied out so the lambdas capture values rather than the entry, which is
        // gone once refresh returns.
        const auto id = entry.id;
        const auto name = entry.name;
        // Unlike the built-in cards, this reads the playlist's songs when clicked, so edits since
        // the last refresh are played; an empty playlist does nothing.
        auto playIt = [this, id] {
            const auto ids = Library::idsOf (player.library().playlistSongs (id));
            if (! ids.empty())
                player.playSongs (ids, 0, false);
        };
        card.onClick = [this, id] { navigator.navigate ({ PageId::playlist, {}, {}, id }); };
        card.onPlay = playIt;
        card.onMenu = [this, id, name, playIt] (juce::PopupMenu& menu) {
            menu.addItem ("Play", playIt);
            menu.addItem ("Add to queue", [this, id] { player.addToQueue (Library::idsOf (player.library().playlistSongs (id))); });
            menu.addItem ("Rename...", [this, id, name] { PlaylistActions::rename (player.library(), id, name); });
            menu.addItem ("Delete", [this, id, name] { PlaylistActions::confirmDelete (player.library(), id, name, nullptr); });
        };
        cards.push_back (std::move (card));
    }

    grid.setCards (std::move (cards));
    repaint();
}

// With three stored playlists this gives "5 playlists"; the count is never below two, so the
// plural always fits.
juce::String PlaylistsPage::subtitle() const
{
    // Favourites and History count too, so there are always at least two.
    return juce::String (playlistCount + 2) + " playlists";
}

void PlaylistsPage::createPlaylist()
{
    // The dialog answers later; the SafePointer becomes null if this page is deleted first, and
    // the callback then does nothing.
    const juce::Component::SafePointer<PlaylistsPage> safe (this);
    Dialogs::promptForText ("New playlist", "Name", {}, [safe] (const juce::String& name) {
        if (safe == nullptr)
            return;
        const auto id = safe->player.library().createPlaylist (name);
        // A non-positive id means the playlist was not made; nothing opens and no message is
        // shown.
        if (id > 0)
            safe->navigator.navigate ({ PageId::playlist, {}, {}, id });
    });
}

void PlaylistsPage::chooseImport()
{
    chooser.open ("Import a playlist", "Playlists", "*.m3u;*.m3u8", [this] (const juce::File& file) { importFrom (file); });
}

void PlaylistsPage::importFrom (const juce::File& file)
{
    // A file that vanished between choosing and importing is ignored without a message.
    if (! file.existsAsFile())
        return;

    const auto id = player.library().importM3U (file);
    if (id > 0)
        navigator.navigate ({ PageId::playlist, {}, {}, id });
    else
        Dialogs::tell ("Import M3U", "ZELVO couldn't make a playlist of " + file.getFileName() + ". The library may be read-only.");
}

void PlaylistsPage::paint (juce::Graphics& g)
{
    paintHeader (g, "Playlists", subtitle());
}

void PlaylistsPage::resized()
{
    // The header takes the two buttons; the grid gets all the space below it.
    grid.setBounds (layoutHeader (getLocalBounds(), { &importButton, &newButton }));
}

void PlaylistsPage::visibilityChanged()
{
    // Refreshes on showing only when a change was missed while hidden.
    if (isVisible() && dirty)
        refresh();
}

void PlaylistsPage::libraryChanged()
{
    // Only a page on screen reads the library again; a hidden one waits.
    if (isVisible())
        refresh();
    else
        dirty = true;
}
} // namespace zelvo

/*
 * Shows the songs of one playlist: a stored playlist, or the Favourites or History list chosen by
 * the special ids from PlaylistsPage. show sets the id and calls refresh, which loads the list,
 * the name and the total duration from the library. refresh also runs when the song table reports
 * a change and, while the page is visible, when the library changes. The more menu and the export
 * chooser answer asynchronously, so they capture the id when they open and check it, or a
 * SafePointer, before acting.
 */
#include "ui/PlaylistPage.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/Dialogs.h"
#include "ui/Navigator.h"
#include "ui/PlaylistActions.h"
#include "ui/PlaylistsPage.h"

namespace zelvo
{
namespace
{
} // namespace

PlaylistPage::PlaylistPage (Player& p, Navigator& n)
    : player (p), navigator (n), songs (p, n, SongTable::Mode::playlist)
{
    shufflePlay.setPrimary (true);
    play.onClick = [this] { playAll (false); };
    shufflePlay.onClick = [this] { playAll (true); };
    backButton.onClick = [this] { navigator.back(); };
    more.onClick = [this] {
        moreMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&more));
    };
    songs.onChange = [this] { refresh(); };

    for (juce::Component* c : { (juce::Component*) &songs, (juce::Component*) &play, (juce::Component*) &shufflePlay,
                                (juce::Component*) &backButton, (juce::Component*) &more })
        addAndMakeVisible (c);
    player.addListener (this);
}

PlaylistPage::~PlaylistPage()
{
    player.removeListener (this);
}

void PlaylistPage::show (const Route& route)
{
    id = route.id;
    // Clears the selection and scrolls to the top, so the page does not keep the previous
    // playlist's selection or scroll position.
    songs.setPlaylistId (id);
    songs.listBox().deselectAllRows();
    refresh();
    songs.listBox().scrollToEnsureRowIsOnscreen (0);
}

void PlaylistPage::refresh()
{
    auto& library = player.library();
    std::vector<Song> list;
    if (id == PlaylistsPage::favouritesId)
    {
        shownName = "Favourites";
        list = library.favourites();
    }
    else if (id == PlaylistsPage::historyId)
    {
        shownName = "History";
        list = library.recentlyPlayed (PlaylistsPage::historyLength);
    }
    else
    {
        // A stored playlist that is no longer found keeps an empty name.
        shownName = {};
        for (const auto& entry : library.playlists())
            if (entry.id == id)
                shownName = entry.name;
        list = library.playlistSongs (id);
    }

    // The sum feeds the duration shown in the subtitle.
    totalSeconds = 0.0;
    for (const auto& song : list)
        totalSeconds += song.duration;

    songs.setSongs (std::move (list));
    // Rename, export and delete are offered only for positive ids. exportTo refuses the same ids.
    more.setVisible (id > 0);
    play.setEnabled (! songs.songs().empty());
    shufflePlay.setEnabled (! songs.songs().empty());
    // Called because the header's buttons may have changed visibility, which changes the layout.
    resized();
    repaint();
}

juce::String PlaylistPage::subtitle() const
{
    const auto count = (int) songs.songs().size();
    juce::StringArray parts { countText (count, "song"), Library::formatDuration (totalSeconds) };
    // The reorder hint appears only for a positive id with at least two songs. A one-song playlist
    // shows just its count and duration.
    if (id > 0 && count >= 2)
        parts.add ("drag to reorder");
    return joinSubtitle (parts);
}

juce::PopupMenu PlaylistPage::moreMenu()
{
    juce::PopupMenu menu;
    // The menu answers after it has closed, so it holds a SafePointer plus copies of the id and
    // name. A choice then acts on the playlist the menu was opened for, even if the page has moved
    // on.
    const juce::Component::SafePointer<PlaylistPage> safe (this);
    const auto playlist = id;
    const auto name = shownName;
    menu.addItem ("Rename...", [safe, playlist, name] {
        if (safe != nullptr)
            PlaylistActions::rename (safe->player.library(), playlist, name);
    });
    menu.addItem ("Export as M3U...", [safe] {
        if (safe != nullptr)
            safe->chooseExport();
    });
    menu.addSeparator();
    menu.addItem ("Delete playlist", [safe, playlist, name] {
        if (safe == nullptr)
            return;
        // After the deletion this playlist no longer exists, so the page sends the user back to
        // the playlists list.
        PlaylistActions::confirmDelete (safe->player.library(), playlist, name, [safe] {
            if (safe != nullptr)
                safe->navigator.navigate (PageId::playlists);
        });
    });
    return menu;
}

juce::File PlaylistPage::suggestedExportFile() const
{
    // createLegalFileName drops characters a file name cannot hold. If nothing remains, the
    // suggestion falls back to "Playlist.m3u8" in the user's music folder.
    const auto legal = juce::File::createLegalFileName (shownName).trim();
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ((legal.isNotEmpty() ? legal : juce::String ("Playlist")) + ".m3u8");
}

void PlaylistPage::chooseExport()
{
    const auto playlist = id;
    chooser.save ("Export playlist", suggestedExportFile(), "*.m3u8", [this, playlist] (const juce::File& file) {
        // The page may show another playlist by the time the user answers.
        if (playlist == id)
            exportTo (file);
    });
}

bool PlaylistPage::exportTo (const juce::File& file)
{
    if (id <= 0)
        return false;
    // On failure a dialog tells the user. The return value lets the caller know too.
    const bool written = player.library().exportM3U (id, file);
    if (! written)
        Dialogs::tell ("Export playlist", "ZELVO couldn't write " + file.getFullPathName()
                                              + ". The folder may be read-only or the disk full.");
    return written;
}

void PlaylistPage::playAll (bool shuffled)
{
    // Plays the songs in the order shown, starting at index 0, and passes the shuffle choice on to
    // the player.
    const auto ids = Library::idsOf (songs.songs());
    if (! ids.empty())
        player.playSongs (ids, 0, shuffled);
}

void PlaylistPage::paint (juce::Graphics& g)
{
    paintHeader (g, shownName, subtitle());
}

void PlaylistPage::resized()
{
    auto area = getLocalBounds();
    // The left 36 px strip holds the back button, and the header is laid out to its right.
    const auto strip = area.removeFromLeft (36);
    auto below = layoutHeader (area, { &more, &play, &shufflePlay });
    backButton.setBounds (strip.getX() + 8, getTitleArea().getCentreY() - 16, 32, 32);
    // The song table spans the full width below the header, not just the area beside the strip.
    songs.setBounds (getLocalBounds().withTop (below.getY()).reduced (20, 0));
}

void PlaylistPage::libraryChanged()
{
    // A hidden page skips the reload, since show() reloads anyway when the page appears.
    if (isVisible())
        refresh();
}
} // namespace zelvo

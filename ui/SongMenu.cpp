/*
 * Builds the context menu for songs in a list and carries out whatever is chosen. Each item's
 * action is wrapped by whileAlive, which keeps a share of a liveness flag, so a choice made after
 * the SongMenu is gone does nothing. Work on songs goes to SongActions and page changes go to
 * Navigator. Changes to the list's own rows go back through the callback members, each of which is
 * checked for null before it is called.
 */
#include "ui/SongMenu.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/Dialogs.h"
#include "ui/Navigator.h"
#include "ui/SongActions.h"

#include <unordered_set>

namespace zelvo
{
SongMenu::SongMenu (Player& p, Navigator& n, SongActions& a) : player (p), navigator (n), actions (a) {}

std::function<void()> SongMenu::whileAlive (std::function<void()> action) const
{
    // A menu, or the dialog one of its items opened, can outlive the list.
    return [flag = alive.share(), action = std::move (action)] {
        if (flag->load())
            action();
    };
}

juce::PopupMenu SongMenu::build (const std::vector<Song>& rows, int row, const std::vector<juce::int64>& ids, Holder holder)
{
    juce::PopupMenu menu;
    // A row out of range gives an empty menu.
    if (row < 0 || row >= (int) rows.size())
        return menu;

    // ids is the selection, which may not include the clicked row. Counts, the one-song checks and
    // bulk texts come from ids, while the path, artist, album and id for Info come from the
    // clicked row.
    const auto n = (int) ids.size();
    const auto song = rows[(size_t) row];

    // Play goes to the clicked row through playRow, not to the selection.
    menu.addItem ("Play", whileAlive ([this, row] {
                      if (playRow != nullptr)
                          playRow (row);
                  }));
    menu.addItem ("Play next", whileAlive ([this, ids] { actions.playNext (ids); }));
    menu.addItem ("Add to queue", whileAlive ([this, ids] { actions.addToQueue (ids); }));

    // Every row of a chosen song counts: a playlist may hold it more than once.
    bool allFavourites = n > 0;
    {
        const std::unordered_set<juce::int64> chosen (ids.begin(), ids.end());
        for (const auto& s : rows)
            if (chosen.count (s.id) != 0 && ! s.isFavourite)
                allFavourites = false;
    }
    menu.addItem (allFavourites ? "Remove from favourites" : "Add to favourites",
                  whileAlive ([this, ids, allFavourites] { setFavourites (ids, ! allFavourites); }));

    menu.addSubMenu ("Add to playlist", playlistsMenu (ids));

    // One action serves both the playlist and the queue. A library holder gets no remove-rows
    // item, only the library removal below it.
    const auto removeRows = whileAlive ([this] {
        if (removeSelectedRows != nullptr)
            removeSelectedRows();
    });
    if (holder == Holder::playlist)
        menu.addItem ("Remove from playlist", removeRows);
    if (holder == Holder::queue)
        menu.addItem ("Remove from queue", removeRows);

    // The text counts the selection, so three songs give "Remove 3 songs from library...".
    menu.addItem (n == 1 ? juce::String ("Remove from library...") : "Remove " + juce::String (n) + " songs from library...",
                  whileAlive ([this, ids] { confirmRemoveFromLibrary (ids); }));

    menu.addSeparator();

    // Items that need exactly one song stay in the menu, disabled, when more than one song is
    // selected.
    const bool one = n == 1;
    menu.addItem ("Show in file manager", one, false, whileAlive ([this, path = song.path] { actions.showInFileManager (juce::File (path)); }));
    menu.addItem ("Info", one && navigator.canShow (PageId::songInfo), false,
                  whileAlive ([this, id = song.id] { navigator.navigate ({ PageId::songInfo, {}, {}, id }); }));
    menu.addItem ("Go to artist", one && song.artist.isNotEmpty() && navigator.canShow (PageId::artist), false,
                  whileAlive ([this, artist = song.artist] { navigator.navigate ({ PageId::artist, artist }); }));
    const auto albumArtist = song.albumArtist.isNotEmpty() ? song.albumArtist : song.artist;
    menu.addItem ("Go to album", one && song.album.isNotEmpty() && navigator.canShow (PageId::album), false,
                  whileAlive ([this, album = song.album, albumArtist] { navigator.navigate ({ PageId::album, album, albumArtist }); }));
    menu.addItem (one ? juce::String ("Edit song tags") : "Edit tags of " + juce::String (n) + " songs...",
                  n >= 1 && navigator.canEditTags(), false,
                  whileAlive ([this, ids] { navigator.editTagsOfSongs (ids); }));
    menu.addItem ("Find cover online...", one && navigator.canFindCover(), false,
                  whileAlive ([this, id = song.id] { navigator.findCover (id); }));
    menu.addItem (one ? juce::String ("Set cover image...") : "Set cover image for " + juce::String (n) + " songs...",
                  whileAlive ([this, ids] { actions.chooseCover (ids); }));
    menu.addItem ("Analyse BPM & key", whileAlive ([this, ids] { actions.analyseAgain (ids); }));
    return menu;
}

juce::PopupMenu SongMenu::playlistsMenu (const std::vector<juce::int64>& ids)
{
    juce::PopupMenu playlists;
    playlists.addItem ("New playlist...", whileAlive ([this, ids] {
                           // The answer can come after the SongMenu is destroyed even though the
                           // item ran while it lived, so the dialog's callback checks its own
                           // share of the flag.
                           Dialogs::promptForText ("New playlist", "Name", {}, [this, flag = alive.share(), ids] (const juce::String& name) {
                               if (flag->load())
                                   actions.addToNewPlaylist (name, ids);
                           });
                       }));

    // The playlists are read when the menu is built, so playlists created later appear only in a
    // later menu.
    const auto existing = player.library().playlists();
    if (! existing.empty())
    {
        playlists.addSeparator();
        for (const auto& playlist : existing)
            playlists.addItem (playlist.name, whileAlive ([this, ids, id = playlist.id] { actions.addToPlaylist (id, ids); }));
    }
    return playlists;
}

void SongMenu::setFavourites (const std::vector<juce::int64>& ids, bool on)
{
    // The songs are changed first, then the list is told so that it can show the new marks.
    actions.setFavourites (ids, on);
    if (favouritesChanged != nullptr)
        favouritesChanged (ids, on);
}

void SongMenu::confirmRemoveFromLibrary (const std::vector<juce::int64>& ids)
{
    // An empty selection asks nothing.
    if (ids.empty())
        return;

    juce::String what;
    if (ids.size() == 1)
    {
        const auto song = player.library().songById (ids.front());
        // One song is named by its quoted title, which becomes an empty pair of quotes if the song
        // has left the library.
        what = "\"" + (song ? song->title : juce::String()) + "\"";
    }
    else
    {
        what = countText ((int) ids.size(), "song");
    }

    Dialogs::confirm ("Remove from library",
                      "Remove " + what + " from your ZELVO library?\n\n"
                      "The files stay on your disk. Songs from a library folder won't come back on the next scan; "
                      "you can restore them in Settings.",
                      "Remove", whileAlive ([this, ids] {
                          // The list drops its selection before the songs leave the library.
                          if (clearSelection != nullptr)
                              clearSelection();
                          actions.removeFromLibrary (ids);
                      }));
}
} // namespace zelvo

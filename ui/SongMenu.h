#pragma once

#include "core/LivenessFlag.h"
#include "library/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zelvo
{
class Navigator;
class Player;
class SongActions;

/** The context menu of a list of songs: which items a selection gets, in
    which order and state, and what each does once chosen. The songs' work
    goes to the list's SongActions; what only the list can do to its own rows
    goes back to it through the callbacks below. An item chosen, or a
    question answered, after the list is gone does nothing. Message thread only. */
class SongMenu
{
public:
    /** What holds the rows, and so what "remove" can take them out of. */
    enum class Holder
    {
        library,
        playlist,
        queue
    };

    SongMenu (Player& player, Navigator& navigator, SongActions& actions);

    /** The menu for a click on `row` of `rows` while the songs `ids` are selected. */
    juce::PopupMenu build (const std::vector<Song>& rows, int row, const std::vector<juce::int64>& ids, Holder holder);

    /** Asks whether to take the songs out of the library, then does. */
    void confirmRemoveFromLibrary (const std::vector<juce::int64>& ids);

    /** Plays the list's row. */
    std::function<void (int row)> playRow;
    /** Takes the selected rows out of the playlist or queue. */
    std::function<void()> removeSelectedRows;
    /** The songs became favourites or stopped being ones; the list shows it. */
    std::function<void (const std::vector<juce::int64>& ids, bool on)> favouritesChanged;
    /** The selected songs are about to leave the library. */
    std::function<void()> clearSelection;

private:
    /** The action, run only while this menu's owner lives. */
    std::function<void()> whileAlive (std::function<void()> action) const;
    juce::PopupMenu playlistsMenu (const std::vector<juce::int64>& ids);
    void setFavourites (const std::vector<juce::int64>& ids, bool on);

    Player& player;
    Navigator& navigator;
    SongActions& actions;
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (SongMenu)
};
} // namespace zelvo

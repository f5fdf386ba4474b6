#pragma once

#include "library/Song.h"
#include "playback/Player.h"
#include "ui/SongActions.h"
#include "ui/SongMenu.h"
#include "ui/SongTableLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zelvo
{
class Navigator;

/** The one list of songs every page uses: 52 px rows with cover, title,
    artist, album, BPM, key, year, bitrate, favourite and length; an optional
    sortable header; play on double-click, Return or a click on the cover;
    reordering by drag and drop in a playlist or the queue; and the context
    menu through which the user acts on songs. The table lays out, paints and
    forwards input: SongMenu builds the menu and acts on it, SongActions does
    the work, SongRowPainter and SongTableHeader draw. */
class SongTable : public juce::Component,
                  public juce::ListBoxModel,
                  public juce::DragAndDropTarget,
                  private juce::ChangeListener,
                  private Player::Listener
{
public:
    enum class Mode
    {
        library = 0,
        playlist = 1,
        queue = 2,
        album = 3 // behaves as library
    };

    static constexpr int rowHeight = 52;
    static constexpr int sortHeaderHeight = 28;
    static constexpr const char* dragDescription = "zelvo-rows";

    SongTable (Player& player, Navigator& navigator, Mode mode);
    ~SongTable() override;

    /** Replaces the rows; rows whose song was selected stay selected. */
    void setSongs (std::vector<Song> songs);
    const std::vector<Song>& songs() const noexcept { return rows; }

    /** The order shown in the header. */
    void setSort (int sort);
    int sort() const noexcept { return currentSort; }

    /** Called with the new order after a header click; when set, the header shows. */
    void setOnSortChange (std::function<void (SongSort)> callback);
    /** Called after the table changed the queue, a playlist, covers or the library. */
    std::function<void()> onChange;

    /** The playlist the rows belong to (playlist mode). */
    void setPlaylistId (juce::int64 id) { playlistId = id; }

    std::vector<juce::int64> selectedSongIds() const;
    void scrollToCurrent();

    /** The context menu for the row, at the mouse. */
    void showMenu (int row);
    /** The menu the row would show (what showMenu shows). */
    juce::PopupMenu menuFor (int row);
    void confirmRemoveFromLibrary (const std::vector<juce::int64>& ids);
    /** What the rows' menu and keys do to songs. */
    SongActions& songActions() noexcept { return actions; }

    /** Plays the row: the queue's own position in queue mode, else every row from it. */
    void playRow (int row);
    /** Removes the selected rows as Delete does in this mode. */
    void deleteSelected();
    /** Finishes a reordering drag at insertion index `target`. */
    void dropAt (int target);

    juce::ListBox& listBox() noexcept { return list; }
    int hoveredRow() const noexcept { return hovered; }
    /** Whether the row is marked as the player's current song. */
    bool isCurrent (int row) const;
    int dropRow() const noexcept { return dropIndex; }
    int headerHeight() const noexcept { return onSortChange != nullptr ? sortHeaderHeight : 0; }
    /** The columns of a row (and of the header, which lines up with them). */
    SongTableLayout rowLayout() const { return SongTableLayout::forBounds ({ 0, 0, rowWidth(), rowHeight }); }

    // Component
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void returnKeyPressed (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDrag) override;

    // DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void songChanged (const Song& song, bool autoplay) override;
    void songCleared() override;
    void playStateChanged (bool playing) override;
    void queueChanged() override;
    /** Repaints the rows when the playing song, its place in the queue or
        the play state is not what they show. */
    void followPlayer();
    bool reorderable() const;
    int rowWidth() const;
    int headerEntryAt (juce::Point<int> position) const;
    void setHovered (int row);
    /** Marks the rows of the songs as the menu just set them. */
    void showFavourites (const std::vector<juce::int64>& ids, bool on);
    void toggleFavourite (int row);
    int dropIndexAt (juce::Point<int> position) const;
    void changed();

    Player& player;
    const Mode mode;
    juce::ListBox list;
    std::vector<Song> rows;
    juce::int64 playlistId = 0;
    int currentSort = 0;
    std::function<void (SongSort)> onSortChange;
    int hovered = -1;
    int hoveredHeader = -1;
    int dropIndex = -1;
    int dragRow = -1;
    SongActions actions;
    SongMenu menu;

    // What the rows last showed of the player, so that its frequent change
    // messages repaint only when the playing song or state moved.
    juce::int64 shownCurrent = 0;
    int shownQueueIndex = -1;
    bool shownPlaying = false;

    JUCE_DECLARE_NON_COPYABLE (SongTable)
};
} // namespace zelvo

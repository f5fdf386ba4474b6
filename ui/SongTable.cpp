/*
 * Keeps its own copy of the songs in `rows`, gives a juce::ListBox its row count and row painting,
 * and turns clicks, keys and drags into calls on Player, SongActions and SongMenu. The ListBox
 * holds the selection by row index, so setSongs carries it across a reload through song ids.
 * Hover, header hover and the drop marker are indices kept here, and they drive repaints of just
 * the rows or header strip involved. Player and artwork-cache messages only repaint, and
 * followPlayer skips the repaint when nothing shown has moved. A drag reorders `rows` at once,
 * then asks SongActions to move the entry in the queue or playlist.
 */
#include "ui/SongTable.h"

#include "metadata/ArtworkLoading.h"
#include "playback/Player.h"
#include "ui/Dialogs.h"
#include "ui/SongRowPainter.h"
#include "ui/SongTableHeader.h"

#include <unordered_set>

namespace zelvo
{
SongTable::SongTable (Player& p, Navigator& n, Mode m)
    : player (p), mode (m), actions (p), menu (p, n, actions)
{
    // SongActions and SongMenu report back only through these lambdas; changed() checks that
    // onChange is set before calling it.
    actions.onChange = [this] { changed(); };
    actions.onProblem = [] (const juce::String& title, const juce::String& message) { Dialogs::tell (title, message); };
    menu.playRow = [this] (int row) { playRow (row); };
    menu.removeSelectedRows = [this] { deleteSelected(); };
    menu.favouritesChanged = [this] (const std::vector<juce::int64>& ids, bool on) { showFavourites (ids, on); };
    menu.clearSelection = [this] { list.deselectAllRows(); };

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (true);
    list.setOutlineThickness (0);
    list.getViewport()->setScrollBarThickness (12);
    // The `true` makes the table hear mouse movement over the list and its row components, which
    // is how hover and the header strip are tracked.
    list.addMouseListener (this, true);
    addAndMakeVisible (list);

    player.artworkCache().addChangeListener (this);
    player.addListener (this);
}

SongTable::~SongTable()
{
    // The registrations are undone before the model is cleared, so the list and player stop
    // calling into this object.
    player.removeListener (this);
    player.artworkCache().removeChangeListener (this);
    list.removeMouseListener (this);
    list.setModel (nullptr);
}

void SongTable::setSongs (std::vector<Song> songs)
{
    // The selection is by row index, so it is saved as song ids before the rows change. For
    // example, song 7 selected at row 2 and sorted to row 5 ends up with row 5 selected; in the
    // queue every row holding a selected id is selected.
    std::unordered_set<juce::int64> selected;
    for (const auto id : selectedSongIds())
        selected.insert (id);

    rows = std::move (songs);
    list.updateContent();

    juce::SparseSet<int> keep;
    if (! selected.empty())
        for (int i = 0; i < (int) rows.size(); ++i)
            if (selected.count (rows[(size_t) i].id) != 0)
                keep.addRange ({ i, i + 1 });
    // dontSendNotification keeps the restore from raising the list's selection-changed callback.
    list.setSelectedRows (keep, juce::dontSendNotification);

    // A hover index past the new end is dropped; one still in range is kept even if another song
    // now sits there.
    if (hovered >= (int) rows.size())
        hovered = -1;
    list.repaint();
}

void SongTable::setSort (int sort)
{
    currentSort = sort;
    // Only the header strip repaints; with no sort callback its height is 0.
    repaint (0, 0, getWidth(), headerHeight());
}

void SongTable::setOnSortChange (std::function<void (SongSort)> callback)
{
    onSortChange = std::move (callback);
    // The header shows only while onSortChange is set, so the list is laid out again below the 28
    // px strip.
    resized();
    repaint();
}

std::vector<juce::int64> SongTable::selectedSongIds() const
{
    std::vector<juce::int64> ids;
    const auto selection = list.getSelectedRows();
    // Indices outside `rows` are skipped, so a stale selection yields no ids.
    for (int r = 0; r < selection.getNumRanges(); ++r)
    {
        const auto range = selection.getRange (r);
        for (int i = range.getStart(); i < range.getEnd(); ++i)
            if (i >= 0 && i < (int) rows.size())
                ids.push_back (rows[(size_t) i].id);
    }
    return ids;
}

void SongTable::scrollToCurrent()
{
    const auto current = player.currentSongId();
    // Scrolls to the first row holding the current song, or does nothing when none does.
    for (int i = 0; i < (int) rows.size(); ++i)
        if (rows[(size_t) i].id == current)
        {
            list.scrollToEnsureRowIsOnscreen (i);
            return;
        }
}

bool SongTable::reorderable() const
{
    // A playlist id of 0 or below is handled like the library here, in deleteSelected and in
    // menuFor.
    return mode == Mode::queue || (mode == Mode::playlist && playlistId > 0);
}

bool SongTable::isCurrent (int row) const
{
    if (row < 0 || row >= (int) rows.size() || rows[(size_t) row].id != player.currentSongId())
        return false;
    // The queue may hold a song twice; only its current entry is marked.
    return mode != Mode::queue || row == player.queue().currentIndex();
}

int SongTable::rowWidth() const
{
    // The visible row width leaves out the scrollbar, so the header columns built from it line up
    // with the rows.
    return list.getVisibleRowWidth();
}

//==============================================================================
void SongTable::paint (juce::Graphics& g)
{
    // The header is painted by the table in the strip above the list, shifted by list.getX() to
    // match the rows.
    if (headerHeight() > 0)
        SongTableHeader::paint (g, rowLayout(), list.getX(), sortHeaderHeight, currentSort, hoveredHeader);
}

void SongTable::resized()
{
    list.setBounds (getLocalBounds().withTrimmedTop (headerHeight()));
}

int SongTable::headerEntryAt (juce::Point<int> position) const
{
    if (headerHeight() == 0 || position.y < 0 || position.y >= headerHeight())
        return -1;

    return SongTableHeader::entryAt (rowLayout(), list.getX(), position);
}

void SongTable::mouseMove (const juce::MouseEvent& e)
{
    // Events also come from the list and its children, so the position is converted into this
    // component and, below, into the list.
    const auto local = e.getEventRelativeTo (this).getPosition();

    const auto entry = headerEntryAt (local);
    if (entry != hoveredHeader)
    {
        hoveredHeader = entry;
        repaint (0, 0, getWidth(), headerHeight());
    }

    const auto inList = e.getEventRelativeTo (&list).getPosition();
    // Outside the list, over the header for instance, no row counts as hovered.
    setHovered (list.getLocalBounds().contains (inList) ? list.getRowContainingPosition (inList.x, inList.y) : -1);
}

void SongTable::mouseExit (const juce::MouseEvent& e)
{
    // Moving from one row to the next leaves a row but not the table.
    if (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    setHovered (-1);
    if (hoveredHeader >= 0)
    {
        hoveredHeader = -1;
        repaint (0, 0, getWidth(), headerHeight());
    }
}

void SongTable::mouseUp (const juce::MouseEvent& e)
{
    // Clicks in the list also arrive here through the mouse listener; only those on the table
    // itself, that is in the header strip, change the order.
    if (e.eventComponent != this || onSortChange == nullptr)
        return;

    const auto entry = headerEntryAt (e.getPosition());
    if (entry < 0)
        return;

    // With titleAscending current, a click on Title gives titleDescending, the next click
    // titleAscending again, and a click on Artist gives artistAscending.
    const auto next = SongTableLayout::sortAfterClick (SongTableLayout::headerEntries()[(size_t) entry], currentSort);
    // The order is stored before the callback, so the header already shows it while the owner
    // reloads.
    currentSort = (int) next;
    repaint (0, 0, getWidth(), headerHeight());
    onSortChange (next);
}

void SongTable::setHovered (int row)
{
    if (row == hovered)
        return;
    // Both the row losing hover and the row gaining it are repainted.
    list.repaintRow (hovered);
    hovered = row;
    list.repaintRow (hovered);
}

//==============================================================================
int SongTable::getNumRows()
{
    return (int) rows.size();
}

void SongTable::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) rows.size())
        return;

    const auto& song = rows[(size_t) row];
    SongRowPainter::State state;
    state.selected = selected;
    state.hovered = row == hovered;
    state.current = isCurrent (row);
    state.playing = state.current && player.isPlaying();
    // dropIndex is an insertion index from 0 to rows.size(): index k marks above row k, and
    // rows.size() marks below the last row. With 5 rows, index 5 gives row 4 dropBelow.
    state.dropAbove = dropIndex >= 0 && dropIndex == row;
    state.dropBelow = dropIndex >= 0 && dropIndex == (int) rows.size() && row == (int) rows.size() - 1;

    juce::Image cover;
    // The painter accepts an invalid image; the cache's change message repaints the list through
    // changeListenerCallback.
    if (song.hasArtwork)
        cover = player.artworkCache().get (song.id, song.path, ArtworkCache::Size::small);
    SongRowPainter::paint (g, song, cover, state, width, height);
}

void SongTable::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (row < 0 || row >= (int) rows.size())
        return;

    if (e.mods.isPopupMenu())
    {
        // A right-click on an unselected row selects it, so the menu acts on it; a row already in
        // a multi-selection keeps that selection.
        if (! list.isRowSelected (row))
            list.selectRow (row);
        showMenu (row);
        return;
    }

    if (! e.mods.isLeftButtonDown())
        return;

    // The layout starts at x 0, so the click is converted into list coordinates. A left click on
    // the cover column plays and one on the heart column toggles; elsewhere it only selects.
    const auto x = e.getEventRelativeTo (&list).getPosition().x;
    const auto layout = rowLayout();
    if (layout[SongTableLayout::cover].getHorizontalRange().contains (x))
        playRow (row);
    else if (layout[SongTableLayout::favourite].getHorizontalRange().contains (x))
        toggleFavourite (row);
}

void SongTable::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    // A double right-click does not play.
    if (! e.mods.isRightButtonDown())
        playRow (row);
}

void SongTable::returnKeyPressed (int lastRowSelected)
{
    playRow (lastRowSelected);
}

void SongTable::deleteKeyPressed (int)
{
    deleteSelected();
}

void SongTable::playRow (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return;

    // In queue mode the row is the queue position, so the queue stays as it is; elsewhere every
    // shown row becomes the play order from this row, unshuffled.
    if (mode == Mode::queue)
        player.playAt (row);
    else
        player.playSongs (Library::idsOf (rows), row, false);
}

void SongTable::deleteSelected()
{
    auto selection = list.getSelectedRows();
    if (selection.isEmpty())
        return;

    // In the library, an album, or a playlist without a positive id, Delete asks to remove the
    // songs from the library instead of removing rows.
    if (mode == Mode::library || mode == Mode::album || (mode == Mode::playlist && playlistId <= 0))
    {
        confirmRemoveFromLibrary (selectedSongIds());
        return;
    }

    std::vector<int> positions;
    for (int i = 0; i < selection.size(); ++i)
        positions.push_back (selection[i]);
    // The selection is cleared because the removed positions will no longer match the rows.
    list.deselectAllRows();
    // The queue is addressed with id 0.
    actions.removeRows (mode == Mode::queue ? 0 : playlistId, std::move (positions));
}

void SongTable::toggleFavourite (int row)
{
    // `row` must be in range; the only caller, listBoxItemClicked, checks it.
    auto& song = rows[(size_t) row];
    // The flag flips locally first, so the heart repaints at once.
    song.isFavourite = ! song.isFavourite;
    actions.setFavourite (song.id, song.isFavourite);
    list.repaintRow (row);
}

//==============================================================================
juce::var SongTable::getDragSourceDescription (const juce::SparseSet<int>& rowsToDrag)
{
    // An empty var keeps the drag from starting. Only the first dragged row is remembered, so
    // dropAt moves that one row.
    if (! reorderable() || rowsToDrag.isEmpty())
        return {};
    dragRow = rowsToDrag[0];
    return juce::String (dragDescription);
}

bool SongTable::isInterestedInDragSource (const SourceDetails& details)
{
    // Only this table's own description from this same list is accepted, so other drags are
    // ignored.
    return reorderable() && details.description.toString() == dragDescription && details.sourceComponent.get() == &list;
}

int SongTable::dropIndexAt (juce::Point<int> position) const
{
    // The position is in table coordinates: above the list (the header) maps to 0, and space below
    // the last row, where no row is found, maps to rows.size().
    const auto inList = position - list.getPosition();
    if (rows.empty() || inList.y < 0)
        return 0;
    const auto row = list.getRowContainingPosition (inList.x, inList.y);
    return row < 0 ? (int) rows.size() : juce::jlimit (0, (int) rows.size(), row);
}

void SongTable::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void SongTable::itemDragMove (const SourceDetails& details)
{
    const auto index = dropIndexAt (details.localPosition);
    // Repaints only when the marker moves.
    if (index != dropIndex)
    {
        dropIndex = index;
        list.repaint();
    }
}

void SongTable::itemDragExit (const SourceDetails&)
{
    dropIndex = -1;
    list.repaint();
}

void SongTable::itemDropped (const SourceDetails& details)
{
    const auto target = dropIndexAt (details.localPosition);
    // The marker is cleared before the move, so the repaint shows no stale line.
    dropIndex = -1;
    list.repaint();
    dropAt (target);
}

void SongTable::dropAt (int target)
{
    const auto source = dragRow;
    dragRow = -1;
    // A drop just above or just below the dragged row leaves the order as it is: from source 2,
    // targets 2 and 3 return here.
    if (! reorderable() || source < 0 || source >= (int) rows.size() || target == source || target == source + 1)
        return;

    target = juce::jlimit (0, (int) rows.size(), target);
    // The target counts rows before the removal, so it drops by one when the source sits above it.
    // Moving row 1 to index 4 erases it, gives target 3, and the song lands just before the old
    // row 4.
    if (source < target)
        --target;

    // The rows follow at once; the page's reload brings the same order.
    auto moved = rows[(size_t) source];
    rows.erase (rows.begin() + source);
    rows.insert (rows.begin() + target, std::move (moved));
    list.updateContent();
    list.selectRow (target);
    list.repaint();
    // Both positions are passed as used above: the source before removal and the target after it.
    actions.moveRow (mode == Mode::queue ? 0 : playlistId, source, target);
}

//==============================================================================
void SongTable::showMenu (int row)
{
    if (row < 0 || row >= (int) rows.size() || list.getNumSelectedRows() == 0)
        return;
    // The menu needs a selection; listBoxItemClicked selects the row before calling.
    menuFor (row).showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}

juce::PopupMenu SongTable::menuFor (int row)
{
    // The holder follows the same mode and playlist-id rules as reorderable.
    const auto holder = mode == Mode::queue                         ? SongMenu::Holder::queue
                        : mode == Mode::playlist && playlistId > 0 ? SongMenu::Holder::playlist
                                                                    : SongMenu::Holder::library;
    return menu.build (rows, row, selectedSongIds(), holder);
}

void SongTable::confirmRemoveFromLibrary (const std::vector<juce::int64>& ids)
{
    menu.confirmRemoveFromLibrary (ids);
}

void SongTable::showFavourites (const std::vector<juce::int64>& ids, bool on)
{
    const std::unordered_set<juce::int64> chosen (ids.begin(), ids.end());
    // Every row with a chosen id changes, so a song the queue holds twice changes in both rows.
    for (auto& song : rows)
        if (chosen.count (song.id) != 0)
            song.isFavourite = on;
    list.repaint();
}

void SongTable::changed()
{
    if (onChange != nullptr)
        onChange();
}

void SongTable::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Covers came in.
    list.repaint();
}

// All four player messages go through followPlayer.
void SongTable::songChanged (const Song&, bool) { followPlayer(); }
void SongTable::songCleared() { followPlayer(); }
void SongTable::playStateChanged (bool) { followPlayer(); }
void SongTable::queueChanged() { followPlayer(); }

void SongTable::followPlayer()
{
    const auto current = player.currentSongId();
    const auto index = player.queue().currentIndex();
    const auto playing = player.isPlaying();
    // A message that leaves the song, queue position and play state as last shown causes no
    // repaint.
    if (current != shownCurrent || index != shownQueueIndex || playing != shownPlaying)
    {
        shownCurrent = current;
        shownQueueIndex = index;
        shownPlaying = playing;
        list.repaint();
    }
}
} // namespace zelvo

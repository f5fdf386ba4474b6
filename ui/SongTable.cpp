#include "ui/SongTable.h"

#include "metadata/ArtworkLoading.h"
#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/Dialogs.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

#include <unordered_set>

namespace zelvo
{
SongTable::SongTable (Player& p, Navigator& n, Mode m)
    : player (p), navigator (n), mode (m), actions (p)
{
    actions.onChange = [this] { changed(); };
    actions.onProblem = [] (const juce::String& title, const juce::String& message) { Dialogs::tell (title, message); };

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (true);
    list.setOutlineThickness (0);
    list.getViewport()->setScrollBarThickness (12);
    list.addMouseListener (this, true);
    addAndMakeVisible (list);

    player.artworkCache().addChangeListener (this);
    player.addListener (this);
}

SongTable::~SongTable()
{
    player.removeListener (this);
    player.artworkCache().removeChangeListener (this);
    list.removeMouseListener (this);
    list.setModel (nullptr);
}

void SongTable::setSongs (std::vector<Song> songs)
{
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
    list.setSelectedRows (keep, juce::dontSendNotification);

    if (hovered >= (int) rows.size())
        hovered = -1;
    list.repaint();
}

void SongTable::setSort (int sort)
{
    currentSort = sort;
    repaint (0, 0, getWidth(), headerHeight());
}

void SongTable::setOnSortChange (std::function<void (SongSort)> callback)
{
    onSortChange = std::move (callback);
    resized();
    repaint();
}

std::vector<juce::int64> SongTable::selectedSongIds() const
{
    std::vector<juce::int64> ids;
    const auto selection = list.getSelectedRows();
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
    for (int i = 0; i < (int) rows.size(); ++i)
        if (rows[(size_t) i].id == current)
        {
            list.scrollToEnsureRowIsOnscreen (i);
            return;
        }
}

bool SongTable::reorderable() const
{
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
    return list.getVisibleRowWidth();
}

//==============================================================================
void SongTable::paint (juce::Graphics& g)
{
    if (headerHeight() > 0)
        paintHeader (g);
}

void SongTable::paintHeader (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& colours = theme.palette();
    const auto layout = rowLayout();
    const auto labelFont = theme.font (12.0f, FontWeight::Medium);
    const auto& entries = SongTableLayout::headerEntries();

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto column = layout[entry.column].withY (0).withHeight (sortHeaderHeight).translated (list.getX(), 0);
        if (column.getWidth() <= 0)
            continue;

        const bool sorted = currentSort == (int) entry.first || currentSort == (int) entry.second;
        const auto colour = sorted ? colours.accent : (hoveredHeader == (int) i ? colours.text : colours.textDim);
        const auto icon = currentSort == (int) entry.first ? Icons::arrowUpward
                          : currentSort == (int) entry.second ? Icons::arrowDownward
                                                              : Icons::unfoldMore;

        const auto labelWidth = juce::jmin (column.getWidth(), (int) std::ceil (labelFont.getStringWidthFloat (entry.label)) + 2);
        const bool leftAligned = entry.column == SongTableLayout::title || entry.column == SongTableLayout::artist
                                 || entry.column == SongTableLayout::album;
        const auto iconSpace = juce::jmin (16, juce::jmax (0, column.getWidth() - labelWidth));
        const auto x = leftAligned ? column.getX() : column.getX() + (column.getWidth() - labelWidth - iconSpace) / 2;

        g.setColour (colour);
        g.setFont (labelFont);
        g.drawText (entry.label, x, column.getY(), labelWidth, column.getHeight(), juce::Justification::centredLeft, false);

        if (iconSpace > 0)
        {
            const juce::Rectangle<float> iconArea ((float) (x + labelWidth), (float) column.getY(), (float) iconSpace, (float) column.getHeight());
            drawIcon (g, icon, iconArea.withSizeKeepingCentre (13.0f, 13.0f), colour);
        }
    }
}

void SongTable::resized()
{
    list.setBounds (getLocalBounds().withTrimmedTop (headerHeight()));
}

int SongTable::headerEntryAt (juce::Point<int> position) const
{
    if (headerHeight() == 0 || position.y < 0 || position.y >= headerHeight())
        return -1;

    const auto layout = rowLayout();
    const auto& entries = SongTableLayout::headerEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto column = layout[entries[i].column].translated (list.getX(), 0);
        if (column.getWidth() > 0 && position.x >= column.getX() && position.x < column.getRight())
            return (int) i;
    }
    return -1;
}

void SongTable::mouseMove (const juce::MouseEvent& e)
{
    const auto local = e.getEventRelativeTo (this).getPosition();

    const auto entry = headerEntryAt (local);
    if (entry != hoveredHeader)
    {
        hoveredHeader = entry;
        repaint (0, 0, getWidth(), headerHeight());
    }

    const auto inList = e.getEventRelativeTo (&list).getPosition();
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
    if (e.eventComponent != this || onSortChange == nullptr)
        return;

    const auto entry = headerEntryAt (e.getPosition());
    if (entry < 0)
        return;

    const auto next = SongTableLayout::sortAfterClick (SongTableLayout::headerEntries()[(size_t) entry], currentSort);
    currentSort = (int) next;
    repaint (0, 0, getWidth(), headerHeight());
    onSortChange (next);
}

void SongTable::setHovered (int row)
{
    if (row == hovered)
        return;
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

    const auto& theme = Theme::get();
    const auto& colours = theme.palette();
    const auto& song = rows[(size_t) row];
    const bool current = isCurrent (row);
    const auto layout = SongTableLayout::forBounds ({ 0, 0, width, height });

    // Card
    const juce::Rectangle<float> card (4.0f, 3.0f, (float) width - 8.0f, (float) height - 6.0f);
    g.setColour (selected ? colours.pressed : row == hovered ? colours.hover : colours.field);
    g.fillRoundedRectangle (card, 8.0f);
    if (current)
    {
        g.setColour (colours.accent.withAlpha (0.12f));
        g.fillRoundedRectangle (card, 8.0f);
    }

    // Drop marker
    if (dropIndex >= 0)
    {
        g.setColour (colours.accent);
        if (dropIndex == row)
            g.fillRect (0, 0, width, 2);
        else if (dropIndex == (int) rows.size() && row == (int) rows.size() - 1)
            g.fillRect (0, height - 2, width, 2);
    }

    // Cover
    const auto coverSquare = layout[SongTableLayout::cover].toFloat().withSizeKeepingCentre (36.0f, 36.0f);
    juce::Image image;
    if (song.hasArtwork)
        image = player.artworkCache().get (song.id, song.path, ArtworkCache::Size::small);
    if (image.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (coverSquare, 5.0f);
        g.reduceClipRegion (clip);
        g.drawImage (image, coverSquare, juce::RectanglePlacement::fillDestination);
    }
    else
    {
        g.setColour (colours.pressed);
        g.fillRoundedRectangle (coverSquare, 5.0f);
        drawIcon (g, Icons::musicNote, coverSquare.withSizeKeepingCentre (18.0f, 18.0f), colours.textDim);
    }

    if (row == hovered || current)
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (coverSquare, 5.0f);
        drawIcon (g, current && player.isPlaying() ? Icons::graphicEq : Icons::playArrow,
                  coverSquare.withSizeKeepingCentre (20.0f, 20.0f), juce::Colours::white);
    }

    // Texts
    g.setColour (current ? colours.accent : colours.text);
    g.setFont (theme.font (14.0f, current ? FontWeight::SemiBold : FontWeight::Regular));
    g.drawText (song.title, layout[SongTableLayout::title], juce::Justification::centredLeft, true);

    const auto secondary = colours.text.withAlpha (0.85f);
    g.setColour (secondary);
    g.setFont (theme.font (12.5f, FontWeight::Regular));
    g.drawText (song.artist.isNotEmpty() ? song.artist : juce::String ("Unknown artist"), layout[SongTableLayout::artist],
                juce::Justification::centredLeft, true);
    if (layout.wide)
        g.drawText (song.album.isNotEmpty() ? song.album : juce::String ("Unknown album"), layout[SongTableLayout::album],
                    juce::Justification::centredLeft, true);

    g.setFont (theme.font (12.0f, FontWeight::Regular));
    auto number = [&] (SongTableLayout::Column column, bool present, const juce::String& text, const juce::String& missing) {
        g.setColour (present ? secondary : colours.textDim);
        g.drawText (present ? text : missing, layout[column], juce::Justification::centred, true);
    };
    number (SongTableLayout::bpm, song.bpm > 0.0, juce::String (juce::roundToInt (song.bpm)), "--");
    const auto key = Library::keyText (song);
    number (SongTableLayout::key, key.isNotEmpty(), key, "--");
    if (layout.wide)
    {
        g.setColour (secondary);
        g.drawText (song.year >= 1 ? juce::String (song.year) : juce::String ("----"), layout[SongTableLayout::year],
                    juce::Justification::centred, true);
        number (SongTableLayout::bitrate, song.bitrate >= 1, juce::String (song.bitrate) + " kbps", "--");
    }

    drawIcon (g, song.isFavourite ? Icons::favorite : Icons::favoriteBorder,
              layout[SongTableLayout::favourite].toFloat().withSizeKeepingCentre (20.0f, 20.0f),
              song.isFavourite ? colours.accent : colours.textDim);

    g.setColour (colours.text.withAlpha (0.9f));
    g.setFont (theme.font (13.0f, FontWeight::Regular));
    g.drawText (Library::formatDuration (song.duration), layout[SongTableLayout::length], juce::Justification::centred, true);
}

void SongTable::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (row < 0 || row >= (int) rows.size())
        return;

    if (e.mods.isPopupMenu())
    {
        if (! list.isRowSelected (row))
            list.selectRow (row);
        showMenu (row);
        return;
    }

    if (! e.mods.isLeftButtonDown())
        return;

    const auto x = e.getEventRelativeTo (&list).getPosition().x;
    const auto layout = rowLayout();
    if (layout[SongTableLayout::cover].getHorizontalRange().contains (x))
        playRow (row);
    else if (layout[SongTableLayout::favourite].getHorizontalRange().contains (x))
        toggleFavourite (row);
}

void SongTable::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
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

    if (mode == Mode::library || mode == Mode::album || (mode == Mode::playlist && playlistId <= 0))
    {
        confirmRemoveFromLibrary (selectedSongIds());
        return;
    }

    std::vector<int> positions;
    for (int i = 0; i < selection.size(); ++i)
        positions.push_back (selection[i]);
    list.deselectAllRows();
    actions.removeRows (mode == Mode::queue ? 0 : playlistId, std::move (positions));
}

void SongTable::toggleFavourite (int row)
{
    auto& song = rows[(size_t) row];
    song.isFavourite = ! song.isFavourite;
    actions.setFavourite (song.id, song.isFavourite);
    list.repaintRow (row);
}

void SongTable::setFavourites (const std::vector<juce::int64>& ids, bool on)
{
    const std::unordered_set<juce::int64> chosen (ids.begin(), ids.end());
    actions.setFavourites (ids, on);
    for (auto& song : rows)
        if (chosen.count (song.id) != 0)
            song.isFavourite = on;
    list.repaint();
}

//==============================================================================
juce::var SongTable::getDragSourceDescription (const juce::SparseSet<int>& rowsToDrag)
{
    if (! reorderable() || rowsToDrag.isEmpty())
        return {};
    dragRow = rowsToDrag[0];
    return juce::String (dragDescription);
}

bool SongTable::isInterestedInDragSource (const SourceDetails& details)
{
    return reorderable() && details.description.toString() == dragDescription && details.sourceComponent.get() == &list;
}

int SongTable::dropIndexAt (juce::Point<int> position) const
{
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
    dropIndex = -1;
    list.repaint();
    dropAt (target);
}

void SongTable::dropAt (int target)
{
    const auto source = dragRow;
    dragRow = -1;
    if (! reorderable() || source < 0 || source >= (int) rows.size() || target == source || target == source + 1)
        return;

    target = juce::jlimit (0, (int) rows.size(), target);
    if (source < target)
        --target;

    // The rows follow at once; the page's reload brings the same order.
    auto moved = rows[(size_t) source];
    rows.erase (rows.begin() + source);
    rows.insert (rows.begin() + target, std::move (moved));
    list.updateContent();
    list.selectRow (target);
    list.repaint();
    actions.moveRow (mode == Mode::queue ? 0 : playlistId, source, target);
}

//==============================================================================
void SongTable::showMenu (int row)
{
    if (row < 0 || row >= (int) rows.size() || list.getNumSelectedRows() == 0)
        return;
    menuFor (row).showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}

juce::PopupMenu SongTable::menuFor (int row)
{
    juce::PopupMenu menu;
    if (row < 0 || row >= (int) rows.size())
        return menu;

    const auto ids = selectedSongIds();
    const auto n = (int) ids.size();
    const auto song = rows[(size_t) row];
    const juce::Component::SafePointer<SongTable> safe (this);
    auto whileAlive = [safe] (std::function<void (SongTable&)> action) {
        return [safe, action] {
            if (safe != nullptr)
                action (*safe);
        };
    };

    menu.addItem ("Play", whileAlive ([row] (SongTable& t) { t.playRow (row); }));
    menu.addItem ("Play next", whileAlive ([ids] (SongTable& t) { t.actions.playNext (ids); }));
    menu.addItem ("Add to queue", whileAlive ([ids] (SongTable& t) { t.actions.addToQueue (ids); }));

    bool allFavourites = n > 0;
    {
        const std::unordered_set<juce::int64> chosen (ids.begin(), ids.end());
        for (const auto& s : rows)
            if (chosen.count (s.id) != 0 && ! s.isFavourite)
                allFavourites = false;
    }
    menu.addItem (allFavourites ? "Remove from favourites" : "Add to favourites",
                  whileAlive ([ids, allFavourites] (SongTable& t) { t.setFavourites (ids, ! allFavourites); }));

    juce::PopupMenu playlists;
    playlists.addItem ("New playlist...", whileAlive ([ids] (SongTable& t) {
                           Dialogs::promptForText ("New playlist", "Name", {},
                                                   [safe = juce::Component::SafePointer<SongTable> (&t), ids] (const juce::String& name) {
                                                       if (safe != nullptr)
                                                           safe->actions.addToNewPlaylist (name, ids);
                                                   });
                       }));
    const auto existing = player.library().playlists();
    if (! existing.empty())
    {
        playlists.addSeparator();
        for (const auto& playlist : existing)
            playlists.addItem (playlist.name, whileAlive ([ids, id = playlist.id] (SongTable& t) { t.actions.addToPlaylist (id, ids); }));
    }
    menu.addSubMenu ("Add to playlist", playlists);

    if (mode == Mode::playlist && playlistId > 0)
        menu.addItem ("Remove from playlist", whileAlive ([] (SongTable& t) { t.deleteSelected(); }));
    if (mode == Mode::queue)
        menu.addItem ("Remove from queue", whileAlive ([] (SongTable& t) { t.deleteSelected(); }));

    menu.addItem (n == 1 ? juce::String ("Remove from library...") : "Remove " + juce::String (n) + " songs from library...",
                  whileAlive ([ids] (SongTable& t) { t.confirmRemoveFromLibrary (ids); }));

    menu.addSeparator();

    const bool one = n == 1;
    menu.addItem ("Show in file manager", one, false, whileAlive ([path = song.path] (SongTable& t) { t.actions.showInFileManager (juce::File (path)); }));
    menu.addItem ("Info", one && navigator.canShow (PageId::songInfo), false,
                  whileAlive ([id = song.id] (SongTable& t) { t.navigator.navigate ({ PageId::songInfo, {}, {}, id }); }));
    menu.addItem ("Go to artist", one && song.artist.isNotEmpty() && navigator.canShow (PageId::artist), false,
                  whileAlive ([artist = song.artist] (SongTable& t) { t.navigator.navigate ({ PageId::artist, artist }); }));
    const auto albumArtist = song.albumArtist.isNotEmpty() ? song.albumArtist : song.artist;
    menu.addItem ("Go to album", one && song.album.isNotEmpty() && navigator.canShow (PageId::album), false,
                  whileAlive ([album = song.album, albumArtist] (SongTable& t) { t.navigator.navigate ({ PageId::album, album, albumArtist }); }));
    menu.addItem (one ? juce::String ("Edit song tags") : "Edit tags of " + juce::String (n) + " songs...",
                  n >= 1 && navigator.canEditTags(), false,
                  whileAlive ([ids] (SongTable& t) { t.navigator.editTagsOfSongs (ids); }));
    menu.addItem ("Find cover online...", one && navigator.canFindCover(), false,
                  whileAlive ([id = song.id] (SongTable& t) { t.navigator.findCover (id); }));
    menu.addItem (one ? juce::String ("Set cover image...") : "Set cover image for " + juce::String (n) + " songs...",
                  whileAlive ([ids] (SongTable& t) { t.actions.chooseCover (ids); }));
    menu.addItem ("Analyse BPM & key", whileAlive ([ids] (SongTable& t) { t.actions.analyseAgain (ids); }));
    return menu;
}

void SongTable::confirmRemoveFromLibrary (const std::vector<juce::int64>& ids)
{
    if (ids.empty())
        return;

    juce::String what;
    if (ids.size() == 1)
    {
        const auto song = player.library().songById (ids.front());
        what = "\"" + (song ? song->title : juce::String()) + "\"";
    }
    else
    {
        what = countText ((int) ids.size(), "song");
    }

    const juce::Component::SafePointer<SongTable> safe (this);
    Dialogs::confirm ("Remove from library",
                      "Remove " + what + " from your ZELVO library?\n\n"
                      "The files stay on your disk. Songs from a library folder won't come back on the next scan; "
                      "you can restore them in Settings.",
                      "Remove", [safe, ids] {
                          if (safe == nullptr)
                              return;
                          safe->list.deselectAllRows();
                          safe->actions.removeFromLibrary (ids);
                      });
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

void SongTable::songChanged (const Song&, bool) { followPlayer(); }
void SongTable::songCleared() { followPlayer(); }
void SongTable::playStateChanged (bool) { followPlayer(); }
void SongTable::queueChanged() { followPlayer(); }

void SongTable::followPlayer()
{
    const auto current = player.currentSongId();
    const auto index = player.queue().currentIndex();
    const auto playing = player.isPlaying();
    if (current != shownCurrent || index != shownQueueIndex || playing != shownPlaying)
    {
        shownCurrent = current;
        shownQueueIndex = index;
        shownPlaying = playing;
        list.repaint();
    }
}
} // namespace zelvo

/*
 * Builds the "Library folders" settings section. The constructor wires the add, rescan and restore
 * buttons to the folder actions or the player. It also fills the periodic scan box from a fixed
 * table, where the item with id i + 1 stands for entry i. refresh rebuilds the folder rows only
 * when the library's folder list differs, updates the restore button, and selects the choice that
 * matches the player's interval. layOutBody stacks everything in one column and records where the
 * status line goes, which paintBody then draws.
 */
#include "ui/MusicFoldersSection.h"

#include "playback/Player.h"
#include "ui/LibraryFolderActions.h"

#include <algorithm>
#include <iterator>

namespace zelvo
{
namespace
{
constexpr int periodicBoxWidth = 340;

struct PeriodicChoice
{
    int minutes;
    const char* text;
};

// The order matters: refresh takes the first four as rising intervals and the last, 0, as "only on
// Rescan".
const PeriodicChoice periodicChoices[] {
    { 5, "Scan unwatched folders every 5 minutes" },
    { 15, "Scan unwatched folders every 15 minutes" },
    { 30, "Scan unwatched folders every 30 minutes" },
    { 60, "Scan unwatched folders every hour" },
    { 0, "Scan unwatched folders only on Rescan" },
};
} // namespace

MusicFoldersSection::MusicFoldersSection (Player& playerToUse, LibraryFolderActions& actionsToUse)
    : SettingsSection ("Library folders", "ZELVO watches these folders for music: new, changed, moved and deleted files show up as they happen."),
      player (playerToUse),
      actions (actionsToUse)
{
    addFolder.setPrimary (true);
    addFolder.setTooltip ("Add a folder of music to the library");
    addFolder.onClick = [this] { actions.chooseFolder(); };

    rescan.setTooltip ("Look for new, changed and removed files in the library folders");
    rescan.onClick = [this] { player.rescanLibrary(); };

    restore.setTooltip ("Bring back the songs you removed from the library; the next scan adds them again");
    restore.onClick = [this] { actions.restoreRemovedSongs(); };

    for (auto* button : { &addFolder, &rescan, &restore })
        addAndMakeVisible (button);

    // Ids start at 1, because a ComboBox treats 0 as "nothing selected".
    for (int i = 0; i < (int) std::size (periodicChoices); ++i)
        periodicScan.addItem (periodicChoices[i].text, i + 1);
    periodicScan.setTooltip ("Network and FUSE drives tell nothing of their changes, and the system can watch only "
                             "so many folders; the log names such folders. ZELVO looks through them this often.");
    periodicScan.onChange = [this]
    {
        // An id of 0, meaning no selection, changes nothing.
        if (const auto id = periodicScan.getSelectedId(); id > 0)
            player.setPeriodicScanMinutes (periodicChoices[id - 1].minutes);
    };
    addAndMakeVisible (periodicScan);
}

void MusicFoldersSection::refresh()
{
    auto& library = player.library();
    // Rows are rebuilt only when the list differs, so the existing row components survive a
    // refresh with the same folders.
    if (const auto now = library.folders(); now != folders || rows.size() != now.size())
    {
        folders = now;
        makeRows();
    }

    const auto removed = library.excludedCount();
    // This reads "Restore 1 removed song" or "Restore 3 removed songs", and with none removed the
    // button is hidden.
    restore.setButtonText ("Restore " + juce::String (removed) + (removed == 1 ? " removed song" : " removed songs"));
    restore.setVisible (removed > 0);

    // A value set elsewhere shows as the nearest choice that is not shorter,
    // or the longest.
    const auto minutes = player.periodicScanMinutes();
    const int choices = (int) std::size (periodicChoices);
    // The default for a positive value is the hour, entry 3, with id 4; 0 selects the last id. For
    // example, 20 minutes stops the loop at 30 and gives id 3, while 90 minutes finds nothing and
    // keeps the hour.
    int chosen = minutes == 0 ? choices : choices - 1;
    for (int i = 0; minutes > 0 && i < choices - 1; ++i)
    {
        if (minutes <= periodicChoices[i].minutes)
        {
            chosen = i + 1;
            break;
        }
    }
    // dontSendNotification keeps onChange from writing the rounded choice back, which would turn
    // 20 minutes into 30.
    periodicScan.setSelectedId (chosen, juce::dontSendNotification);
}

void MusicFoldersSection::makeRows()
{
    rows.clear();
    for (const auto& path : folders)
    {
        auto* row = rows.add (new FolderRow (path));
        // The path is captured by value, so each row removes its own folder even after folders is
        // replaced.
        row->onRemove = [this, path] { actions.confirmRemoveFolder (path); };
        addAndMakeVisible (row);
    }
}

IconButton* MusicFoldersSection::getRemoveButton (int row) const noexcept
{
    // The OwnedArray index returns nullptr when out of range, so an unknown row gives nullptr.
    auto* folderRow = rows[row];
    return folderRow != nullptr ? &folderRow->getRemoveButton() : nullptr;
}

juce::String MusicFoldersSection::statusText() const
{
    return player.statusMessage();
}

int MusicFoldersSection::layOutBody (juce::Rectangle<int> area)
{
    const int width = area.getWidth();
    auto buttons = row();
    buttons.items.add (item (addFolder, addFolder.idealWidth(), rowHeight).withMargin ({ 0.0f, 8.0f, 0.0f, 0.0f }));
    buttons.items.add (item (rescan, rescan.idealWidth(), rowHeight).withMargin ({ 0.0f, 8.0f, 0.0f, 0.0f }));
    buttons.items.add (item (restore, restore.idealWidth(), rowHeight));

    auto flex = column();
    for (auto* folderRow : rows)
        flex.items.add (item (*folderRow, width, rowHeight, flex.items.isEmpty() ? 0 : 4));
    flex.items.add (juce::FlexItem (buttons).withWidth ((float) width).withHeight ((float) rowHeight)
                        .withMargin ({ rows.isEmpty() ? 0.0f : 4.0f, 0.0f, 0.0f, 0.0f }));
    flex.items.add (item (periodicScan, std::min (width, periodicBoxWidth), rowHeight, 8));
    // The status line's text fills its box, so the next section's title may
    // come a little closer than it does under a control.
    flex.items.add (space (textWidth(), statusHeight, 8).withMargin ({ 8.0f, 0.0f, -4.0f, 0.0f }));

    const int bottom = layOutColumn (flex, area);
    // The status line is the last item added, and its laid-out bounds are kept for paintBody.
    statusArea = flex.items.getLast().currentBounds.toNearestInt();
    return bottom;
}

void MusicFoldersSection::paintBody (juce::Graphics& g)
{
    paintStatusLine (g, statusArea, statusText());
}
} // namespace zelvo

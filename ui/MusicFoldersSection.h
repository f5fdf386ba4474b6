#pragma once

#include "ui/FolderRow.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/SettingsSection.h"

namespace zelvo
{
class LibraryFolderActions;
class Player;

/** "Library folders": a row per folder, the buttons that add a folder,
    rescan and restore removed songs, how often folders that cannot be
    watched are scanned, and the library's status line. */
class MusicFoldersSection : public SettingsSection
{
public:
    MusicFoldersSection (Player& player, LibraryFolderActions& actions);

    /** Re-reads the folders and the count of removed songs. */
    void refresh() override;

    PillButton& getAddFolderButton() noexcept { return addFolder; }
    PillButton& getRescanButton() noexcept { return rescan; }
    PillButton& getRestoreButton() noexcept { return restore; }
    juce::ComboBox& getPeriodicScanBox() noexcept { return periodicScan; }
    const juce::StringArray& getFolders() const noexcept { return folders; }
    IconButton* getRemoveButton (int row) const noexcept;

    /** The line under the buttons: what the library is doing. */
    juce::String statusText() const;

protected:
    int layOutBody (juce::Rectangle<int> column) override;
    void paintBody (juce::Graphics& g) override;

private:
    void makeRows();

    Player& player;
    LibraryFolderActions& actions;

    PillButton addFolder { "Add folder", Icons::add };
    PillButton rescan { "Rescan", Icons::refresh };
    PillButton restore { "", Icons::restartAlt };
    juce::ComboBox periodicScan;
    juce::OwnedArray<FolderRow> rows;
    juce::StringArray folders;
    juce::Rectangle<int> statusArea;
};
} // namespace zelvo

#pragma once

#include "playback/Player.h"
#include "ui/FileChoice.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Page.h"
#include "ui/PillButton.h"
#include "ui/SongTable.h"

namespace zelvo
{
class Navigator;

/** One playlist, or Favourites or History, in a song table. A real playlist
    reorders by drag and can be renamed, exported to M3U and deleted. */
class PlaylistPage : public Page, private Player::Listener
{
public:
    PlaylistPage (Player& player, Navigator& navigator);
    ~PlaylistPage() override;

    /** Takes the playlist id of the request (−1 Favourites, −2 History). */
    void show (const Route& route) override;
    void refresh() override;

    juce::int64 playlistId() const noexcept { return id; }
    const juce::String& name() const noexcept { return shownName; }
    juce::String subtitle() const;
    SongTable& table() noexcept { return songs; }

    /** The "More" menu: rename, export, delete. */
    juce::PopupMenu moreMenu();
    /** "Export as M3U...": asks where, then writes. */
    void chooseExport();
    /** Writes the playlist to the file; false when it could not be written. */
    bool exportTo (const juce::File& file);
    /** Where an export starts: the playlist's name in the Music folder. */
    juce::File suggestedExportFile() const;

    juce::Button& moreButton() noexcept { return more; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void libraryChanged() override;
    void playAll (bool shuffled);

    Player& player;
    Navigator& navigator;
    juce::int64 id = 0;
    juce::String shownName;
    double totalSeconds = 0.0;
    SongTable songs;
    PillButton play { "Play", Icons::playArrow };
    PillButton shufflePlay { "Shuffle and Play", Icons::shuffle };
    IconButton backButton { Icons::arrowBack, "Back" };
    IconButton more { Icons::moreHoriz, "More" };
    FileChoice chooser;
};
} // namespace zelvo

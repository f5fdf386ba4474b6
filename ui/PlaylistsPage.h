#pragma once

#include "playback/Player.h"
#include "ui/FileChoice.h"
#include "ui/Icons.h"
#include "ui/Page.h"
#include "ui/PillButton.h"
#include "ui/ScrollingCardGrid.h"

namespace zelvo
{
class Navigator;

/** The user's playlists as cards, led by Favourites and History; creates
    playlists and imports them from M3U files. */
class PlaylistsPage : public Page, private Player::Listener
{
public:
    /** The ids the playlist page takes for the two built-in lists. */
    static constexpr juce::int64 favouritesId = -1;
    static constexpr juce::int64 historyId = -2;
    /** How many plays History shows. */
    static constexpr int historyLength = 500;

    PlaylistsPage (Player& player, Navigator& navigator);
    ~PlaylistsPage() override;

    void refresh() override;

    /** "New playlist": asks for a name, creates the playlist and opens it. */
    void createPlaylist();
    /** "Import M3U": asks for a file and imports it. */
    void chooseImport();
    /** Makes a playlist of the M3U file and opens it; a missing file is ignored. */
    void importFrom (const juce::File& file);

    ScrollingCardGrid& cards() noexcept { return grid; }
    juce::String subtitle() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void libraryChanged() override;

    Player& player;
    Navigator& navigator;
    PillButton newButton { "New playlist", Icons::add };
    PillButton importButton { "Import M3U", Icons::fileUpload };
    ScrollingCardGrid grid;
    FileChoice chooser;
    int playlistCount = 0;
    bool dirty = true;
};
} // namespace zelvo

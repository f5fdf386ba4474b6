#pragma once

#include "playback/Player.h"
#include "ui/Icons.h"
#include "ui/Page.h"
#include "ui/PillButton.h"
#include "ui/RefreshPacer.h"
#include "ui/SongTable.h"

namespace zelvo
{
/** The whole library in one sortable table. The order is kept in the
    settings; the rows are rebuilt only after the library or the order changed. */
class SongsPage : public Page, private Player::Listener
{
public:
    SongsPage (Player& player, Navigator& navigator);
    ~SongsPage() override;

    void refresh() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    SongTable& table() noexcept { return songs; }
    PillButton& playButton() noexcept { return play; }
    PillButton& shuffleButton() noexcept { return shuffle; }

private:
    void libraryChanged() override;
    void sortChanged (SongSort sort);

    Player& player;
    SongTable songs;
    PillButton play { "Play", Icons::playArrow };
    PillButton shuffle { "Shuffle and Play", Icons::shuffle };
    int sort = 0;
    bool dirty = true;
    RefreshPacer pacer { [this] { refresh(); } };
};
} // namespace zelvo

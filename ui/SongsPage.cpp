/*
 * Shows every library song in a library-mode SongTable, sorted by the order kept in the settings.
 * A `dirty` flag marks the rows stale, and refresh rebuilds them only when it is set, so other
 * refreshes just repaint. A library change while the page is hidden only sets the flag for the
 * next refresh.
 */
#include "ui/SongsPage.h"

#include "core/SettingsKeys.h"
#include "playback/Player.h"
#include "ui/CountText.h"

namespace zelvo
{
SongsPage::SongsPage (Player& p, Navigator& navigator)
    : player (p), songs (p, navigator, SongTable::Mode::library)
{
    // The saved value is clamped into the SongSort range, so an out-of-range setting still gives a
    // valid order.
    sort = (int) juce::jlimit<juce::int64> (0, songSortCount - 1, player.settings().getInt (settingKeys::songsSort));
    songs.setSort (sort);
    songs.setOnSortChange ([this] (SongSort s) { sortChanged (s); });
    // The table changed the library, the queue or a playlist, so the rows are rebuilt at once.
    songs.onChange = [this] {
        dirty = true;
        refresh();
    };

    shuffle.setPrimary (true);
    // Both buttons play the rows in their shown order from the first; only shuffle passes true.
    play.onClick = [this] { player.playSongs (Library::idsOf (songs.songs()), 0, false); };
    shuffle.onClick = [this] { player.playSongs (Library::idsOf (songs.songs()), 0, true); };

    addAndMakeVisible (songs);
    addAndMakeVisible (play);
    addAndMakeVisible (shuffle);

    player.addListener (this);
}

SongsPage::~SongsPage()
{
    player.removeListener (this);
}

void SongsPage::sortChanged (SongSort newSort)
{
    sort = (int) newSort;
    player.settings().set (settingKeys::songsSort, juce::String (sort));
    dirty = true;
    refresh();
}

void SongsPage::refresh()
{
    // Any pending paced refresh is cancelled, since this call does the work.
    pacer.cancel();
    if (dirty)
    {
        songs.setSongs (Library::sorted (player.library().allSongs(), (SongSort) sort));
        dirty = false;
    }
    repaint();
}

void SongsPage::libraryChanged()
{
    // The table marks the playing song itself; only new rows need the page.
    dirty = true;
    // Only while the page shows is a reload requested from the pacer; a hidden page waits for its
    // next refresh.
    if (isShowing())
        pacer.request();
}

void SongsPage::paint (juce::Graphics& g)
{
    paintHeader (g, "Songs", countText ((int) songs.songs().size(), "song"));
}

void SongsPage::resized()
{
    auto rest = layoutHeader (getLocalBounds(), { &play, &shuffle });
    songs.setBounds (rest.withTrimmedLeft (20).withTrimmedRight (20).withTrimmedBottom (4));
}
} // namespace zelvo

#pragma once

#include "playback/Player.h"
#include "ui/Page.h"
#include "ui/PillButton.h"
#include "ui/SongTable.h"

#include <vector>

namespace zelvo
{
class Navigator;

/** The play queue in playing order: the current entry marked, reordering by
    drag and drop, Delete to take entries out, a double-click to jump; the
    whole queue can be cleared or kept as a playlist. */
class QueuePage : public Page,
                  private juce::ChangeListener,
                  private Player::Listener
{
public:
    QueuePage (Player& player, Navigator& navigator);
    ~QueuePage() override;

    /** Rebuilds the rows when the queue's order or current entry moved. */
    void refresh() override;

    /** The header's subtitle: "Empty", or the position, the count, whether
        it is shuffled and the hint. */
    juce::String subtitle() const;

    /** Creates a playlist "Queue <date and time>" with the queue's songs in
        playing order and shows it; nothing for an empty queue. */
    void saveAsPlaylist();

    /** Scrolls the table to the queue's current entry. */
    void showCurrent();

    SongTable& table() noexcept { return songTable; }
    PillButton& clearButton() noexcept { return clear; }
    PillButton& saveButton() noexcept { return save; }
    PillButton& nowPlayingButton() noexcept { return nowPlaying; }

    /** The row shown for a queue entry the library no longer knows. */
    static Song missingSong (juce::int64 id);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void queueChanged() override;
    void libraryChanged() override;
    void rebuild();

    Player& player;
    Navigator& navigator;
    SongTable songTable;
    PillButton clear, save, nowPlaying;
    std::vector<juce::int64> shownOrder;
    int shownIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (QueuePage)
};
} // namespace zelvo

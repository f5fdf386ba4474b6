/*
 * Shows the player's queue as song table rows, one row per entry in playing order. refresh
 * compares the queue's items and current index with shownOrder and shownIndex and rebuilds the
 * rows only when either has moved; library changes always rebuild, because row content can change
 * without the queue moving. Theme changes and queue notifications both go through refresh, which
 * also sets the buttons and hides the table when the queue is empty. The buttons clear the queue,
 * save it as a playlist and scroll to the current entry.
 */
#include "ui/QueuePage.h"

#include "playback/Player.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
// Placed between the parts of the subtitle.
const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
}

QueuePage::QueuePage (Player& p, Navigator& nav)
    : player (p),
      navigator (nav),
      songTable (p, nav, SongTable::Mode::queue),
      clear ("Clear", Icons::deleteBin),
      save ("Save as playlist", Icons::playlistAdd),
      nowPlaying ("Now playing", Icons::graphicEq)
{
    clear.setTooltip ("Empty the queue; the current song plays on");
    clear.onClick = [this] { player.clearQueue(); };
    save.setTooltip ("Keep the queue as a new playlist");
    save.onClick = [this] { saveAsPlaylist(); };
    nowPlaying.setTooltip ("Scroll to the song that is playing");
    nowPlaying.onClick = [this] { showCurrent(); };

    for (auto* control : { &nowPlaying, &save, &clear })
        addAndMakeVisible (*control);
    addAndMakeVisible (songTable);

    player.addListener (this);
    Theme::get().changes().addChangeListener (this);
    // shownOrder starts empty, so a queue that already has entries is rebuilt here and scrolled to
    // its current entry.
    refresh();
}

QueuePage::~QueuePage()
{
    Theme::get().changes().removeChangeListener (this);
    player.removeListener (this);
}

// The theme.
void QueuePage::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

// Its order, its place and its shuffle (the subtitle's) are the queue's.
void QueuePage::queueChanged()
{
    refresh();
}

void QueuePage::libraryChanged()
{
    // An edit in the library (a title, a favourite) changes what the rows
    // show without moving the queue.
    rebuild();
    // rebuild has just brought shownOrder and shownIndex up to date, so refresh only sets the
    // buttons and repaints.
    refresh();
}

void QueuePage::refresh()
{
    const auto& queue = player.queue();
    if (queue.items() != shownOrder || queue.currentIndex() != shownIndex)
    {
        // Scrolls only when the table goes from empty to filled, so later queue changes leave the
        // user's scroll position alone.
        const bool wasEmpty = shownOrder.empty();
        rebuild();
        if (wasEmpty)
            showCurrent();
    }

    const bool hasEntries = ! shownOrder.empty();
    clear.setEnabled (hasEntries);
    save.setEnabled (hasEntries);
    // shownIndex of -1 means no current entry, and then there is nothing to scroll to.
    nowPlaying.setEnabled (hasEntries && shownIndex >= 0);
    // Hiding the table leaves its area for the empty-queue message drawn in paint.
    songTable.setVisible (hasEntries);
    repaint();
}

void QueuePage::rebuild()
{
    const auto& queue = player.queue();
    shownOrder = queue.items();
    shownIndex = queue.currentIndex();

    // Every entry keeps its row, so that a row's number is its place in the
    // queue: removing, moving and playing act on the entry that was clicked
    // even when a rescan took a song out of the library.
    std::vector<Song> rows;
    rows.reserve (shownOrder.size());
    for (const auto id : shownOrder)
    {
        // An id the library no longer knows gets a placeholder row, keeping row numbers equal to
        // queue positions.
        if (auto song = player.library().songById (id))
            rows.push_back (std::move (*song));
        else
            rows.push_back (missingSong (id));
    }
    songTable.setSongs (std::move (rows));
}

Song QueuePage::missingSong (juce::int64 id)
{
    Song song;
    song.id = id;
    song.title = "Song no longer in the library";
    return song;
}

juce::String QueuePage::subtitle() const
{
    const auto& queue = player.queue();
    if (queue.isEmpty())
        return "Empty";

    // Current index 2 in a queue of 10 gives "3 of 10".
    auto text = juce::String (queue.currentIndex() + 1) + " of " + juce::String (queue.size());
    if (queue.isShuffled())
        text << separator << "shuffled";
    text << separator << "drag to reorder";
    return text;
}

void QueuePage::saveAsPlaylist()
{
    const auto ids = player.queue().items();
    if (ids.empty())
        return;

    auto& library = player.library();
    const auto id = library.createPlaylist ("Queue " + juce::Time::getCurrentTime().formatted ("%d %b %Y %H:%M"));
    // A non-positive id means the playlist was not created, so no songs are added and nothing
    // opens.
    if (id <= 0)
        return;

    library.addToPlaylist (id, ids);
    navigator.navigate ({ PageId::playlist, {}, {}, id });
}

void QueuePage::showCurrent()
{
    const auto index = player.queue().currentIndex();
    // The queue may have moved since the last rebuild, so the index is checked against the rows
    // actually shown.
    if (index >= 0 && index < (int) songTable.songs().size())
        songTable.listBox().scrollToEnsureRowIsOnscreen (index);
}

void QueuePage::resized()
{
    const auto area = layoutHeader (getLocalBounds(), { &nowPlaying, &save, &clear });
    songTable.setBounds (area.reduced (20, 0));
}

void QueuePage::paint (juce::Graphics& g)
{
    paintHeader (g, "Queue", subtitle());

    if (! shownOrder.empty())
        return;

    const auto& theme = Theme::get();
    // The table is hidden while the queue is empty, but its bounds still place the message 60
    // pixels below its top.
    auto area = songTable.getBounds().withTrimmedTop (60);
    g.setColour (theme.palette().text);
    g.setFont (theme.font (17.0f, FontWeight::Medium));
    g.drawText ("Nothing in the queue", area.removeFromTop (28), juce::Justification::centred, true);
    g.setColour (theme.palette().textDim);
    g.setFont (theme.font (13.0f, FontWeight::Regular));
    g.drawText ("Play an album or a list, or choose \"Add to queue\" on any song.", area.removeFromTop (24),
                juce::Justification::centred, true);
}
} // namespace zelvo

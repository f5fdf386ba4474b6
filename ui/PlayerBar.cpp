/*
 * Builds and drives the strip along the bottom of the window. The constructor wires each button's
 * click to a player or navigator call, then registers with the player and the artwork cache; every
 * notification from either ends in refresh(), which reads the song, cover, transport and sound
 * state again. layoutFor computes every rectangle from the bar's width and height alone. resized
 * stores the result in areas, and paint, the repaint regions and the mouse handlers all read it
 * from there. A 30 Hz timer, which followPlayState starts and stops with playback, calls tick to
 * move the seek bar and to repaint the two time labels only when their text changes.
 */
#include "ui/PlayerBar.h"

#include "core/SettingsKeys.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/SongCover.h"
#include "ui/Theme.h"

#include <tuple>

namespace zelvo
{
namespace
{
constexpr int seekRowHeight = 40;
constexpr int margin = 16;
constexpr int timeLabelWidth = 52;
// The transport buttons sit at fixed offsets inside this width: the last one starts at 202 and is
// 32 wide, ending at 234, so 236 just holds all five.
constexpr int transportWidth = 236;

juce::Rectangle<int> centredIn (juce::Rectangle<int> cell, int width, int height)
{
    return cell.withSizeKeepingCentre (width, height);
}

// Repeat::off breaks out of the switch into the final return, so any value not matched above also
// reads "Repeat: off".
juce::String repeatTooltip (PlayQueue::Repeat mode)
{
    switch (mode)
    {
        case PlayQueue::Repeat::all: return "Repeat: all";
        case PlayQueue::Repeat::one: return "Repeat: one";
        case PlayQueue::Repeat::off: break;
    }
    return "Repeat: off";
}
} // namespace

PlayerBar::PlayerBar (Player& p, Navigator& nav)
    : player (p),
      navigator (nav),
      favourite (Icons::favoriteBorder, "Favourite"),
      shuffle (Icons::shuffle, "Shuffle"),
      previous (Icons::skipPrevious, "Previous"),
      play (Icons::playArrow, "Play"),
      next (Icons::skipNext, "Next"),
      repeat (Icons::repeat, "Repeat"),
      lyrics (Icons::lyrics, "Lyrics"),
      queue (Icons::queueMusic, "Queue"),
      equaliser (Icons::equalizer, "Equaliser"),
      miniPlayer (Icons::pictureInPictureAlt, "Mini player"),
      mute (Icons::volumeUp, "Mute"),
      pitch (p),
      seek (p)
{
    play.setFilled (true);
    play.setIconScale (0.62f);
    previous.setIconScale (0.66f);
    next.setIconScale (0.66f);

    // Without a current song the click does nothing. It toggles the flag on the cached copy of the
    // song, so the icon changes only after refresh reads the song again.
    favourite.onClick = [this] {
        if (song)
            player.library().setFavourite (song->id, ! song->isFavourite);
    };
    shuffle.onClick = [this] { player.setShuffle (! player.isShuffled()); };
    previous.onClick = [this] { player.previous(); };
    play.onClick = [this] { player.togglePlay(); };
    next.onClick = [this] { player.next(); };
    repeat.onClick = [this] { player.cycleRepeat(); };
    lyrics.onClick = [this] { navigator.navigate (PageId::lyrics); };
    queue.onClick = [this] { navigator.navigate (PageId::queue); };
    equaliser.onClick = [this] { navigator.navigate (PageId::equaliser); };
    miniPlayer.onClick = [this] { navigator.toggleMiniPlayer(); };
    mute.onClick = [this] { player.setMuted (! player.isMuted()); };

    for (auto* button : { &favourite, &shuffle, &previous, &play, &next, &repeat, &lyrics, &queue, &equaliser, &miniPlayer, &mute })
        addAndMakeVisible (*button);
    addAndMakeVisible (pitch);

    volume.setRange (0.0, 1.0, 0.01);
    volume.setValue (player.volume(), juce::dontSendNotification);
    // Moving the slider also unmutes, so dragging the volume up while muted makes sound without a
    // separate click on mute.
    volume.onValueChange = [this] {
        player.setVolume (volume.getValue());
        if (player.isMuted())
            player.setMuted (false);
    };
    addAndMakeVisible (volume);
    addAndMakeVisible (seek);

    // The keyboard shortcuts live on the main component; a click here must
    // not take the focus away from it.
    for (auto* child : getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
    }

    // Registration comes after every child exists. The refresh call pulls the starting state,
    // because no callback has arrived yet.
    player.addListener (this);
    player.artworkCache().addChangeListener (this);
    refresh();
}

PlayerBar::~PlayerBar()
{
    // The timer and both listeners are detached before the members go away, so no tick or callback
    // reaches a bar that is being destroyed.
    stopTimer();
    player.artworkCache().removeChangeListener (this);
    player.removeListener (this);
}

// A pure function of the size, static, so a layout can be computed without a bar. Height is split
// into a seek row of at most 40 px at the bottom and an upper area above it.
PlayerBar::Layout PlayerBar::layoutFor (int width, int height)
{
    Layout l;
    auto area = juce::Rectangle<int> (0, 0, width, height);

    // For a 1000 x 120 bar the seek row is (16, 80, 968, 40). elapsed becomes (16, 84, 52, 32) and
    // total becomes (932, 84, 52, 32). The seek bar runs from 76 to 924, giving (76, 86, 848, 28).
    auto seekRow = area.removeFromBottom (juce::jmin (seekRowHeight, height)).reduced (margin, 0);
    const int rowTop = seekRow.getY(), rowHeight = seekRow.getHeight();
    l.elapsed = juce::Rectangle<int> (seekRow.getX(), rowTop + 4, timeLabelWidth, juce::jmax (0, rowHeight - 8));
    l.total = juce::Rectangle<int> (seekRow.getRight() - timeLabelWidth, rowTop + 4, timeLabelWidth, juce::jmax (0, rowHeight - 8));
    const int seekLeft = l.elapsed.getRight() + 8, seekRight = l.total.getX() - 8;
    l.seekBar = juce::Rectangle<int> (seekLeft, rowTop + 6, juce::jmax (0, seekRight - seekLeft), juce::jmax (0, rowHeight - 12));

    auto upper = area.reduced (margin, 0);
    const int upperWidth = upper.getWidth();
    // The left column takes 30% of the upper width, at least 220 but never more than the whole.
    // The right column takes 40% of what remains, at least 330, and the centre gets the rest. With
    // 968 px the left gets 290, the right gets 330 (271 is below the floor) and the centre gets
    // 348.
    auto left = upper.removeFromLeft (juce::jmin (upperWidth, juce::jmax (220, (int) (upperWidth * 0.3))));
    auto right = upper.removeFromRight (juce::jmin (upper.getWidth(), juce::jmax (330, (int) (upper.getWidth() * 0.4))));
    const auto centre = upper;

    // Left: cover, title over artist, favourite at the end.
    const int coverSide = juce::jmax (0, area.getHeight() - 16);
    // The cover is a square 16 px shorter than the upper area and 8 px from its top: 64 px for an
    // upper area 80 px high.
    l.cover = juce::Rectangle<int> (left.getX(), area.getY() + 8, coverSide, coverSide);
    auto favouriteCell = left.removeFromRight (36);
    l.favourite = centredIn (favouriteCell, 34, 34);
    // The favourite cell has already taken the right 36 px. Removing the cover plus a 14 px gap
    // leaves exactly the text column for title and artist.
    left.removeFromLeft (coverSide + 14);
    // The title fills the top half and is drawn bottom-aligned, and the artist fills the lower
    // half top-aligned, so the two lines meet at the middle.
    const int halfHeight = area.getHeight() / 2;
    l.title = juce::Rectangle<int> (left.getX(), area.getY() + 4, left.getWidth(), juce::jmax (0, halfHeight - 4));
    l.artist = juce::Rectangle<int> (left.getX(), area.getY() + halfHeight, left.getWidth(), juce::jmax (0, area.getHeight() - halfHeight - 4));

    // Centre: the transport group.
    const auto group = centredIn (centre, transportWidth, centre.getHeight());
    // Places a square of the given side at x pixels into the transport group, centred vertically
    // on the group.
    auto at = [&] (int x, int side) { return juce::Rectangle<int> (group.getX() + x, group.getCentreY() - side / 2, side, side); };
    l.shuffle = at (2, 32);
    l.previous = at (46, 36);
    l.play = at (94, 48);
    l.next = at (154, 36);
    l.repeat = at (202, 32);

    // Right, from the right end leftwards.
    l.volume = centredIn (right.removeFromRight (100), 100, 24);
    l.mute = centredIn (right.removeFromRight (36), 32, 32);
    right.removeFromRight (6);
    l.miniPlayer = centredIn (right.removeFromRight (36), 32, 32);
    l.equaliser = centredIn (right.removeFromRight (36), 32, 32);
    l.queue = centredIn (right.removeFromRight (36), 32, 32);
    l.lyrics = centredIn (right.removeFromRight (36), 32, 32);
    l.pitch = centredIn (right.removeFromRight (64), 60, 30);
    return l;
}

void PlayerBar::resized()
{
    // Kept in areas because paint, the mouse handlers and refresh's repaint region all read it.
    areas = layoutFor (getWidth(), getHeight());
    favourite.setBounds (areas.favourite);
    shuffle.setBounds (areas.shuffle);
    previous.setBounds (areas.previous);
    play.setBounds (areas.play);
    next.setBounds (areas.next);
    repeat.setBounds (areas.repeat);
    pitch.setBounds (areas.pitch);
    lyrics.setBounds (areas.lyrics);
    queue.setBounds (areas.queue);
    equaliser.setBounds (areas.equaliser);
    miniPlayer.setBounds (areas.miniPlayer);
    mute.setBounds (areas.mute);
    volume.setBounds (areas.volume);
    seek.setBounds (areas.seekBar);
}

void PlayerBar::refresh()
{
    // Snapshot taken before the song is read again. juce::Image compares equal only when both
    // refer to the same shared image, so the cache handing back the same image counts as no
    // change.
    const auto before = std::make_tuple (titleLine(), artistLine(), cover);
    song = player.currentSongInfo();
    cover = song ? player.artworkCache().get (song->id, song->path, ArtworkCache::Size::small) : juce::Image();
    // A library change need not touch the current song; the song's part is
    // drawn again only when it shows something else. The controls repaint
    // themselves.
    if (std::make_tuple (titleLine(), artistLine(), cover) != before)
        repaint (areas.cover.getUnion (areas.title).getUnion (areas.artist));

    const bool isFavourite = song && song->isFavourite;
    favourite.setIcon (isFavourite ? Icons::favorite : Icons::favoriteBorder);
    favourite.setActive (isFavourite);
    favourite.setEnabled (song.has_value());

    const bool playing = player.isPlaying();
    play.setIcon (playing ? Icons::pause : Icons::playArrow);
    play.setTooltip (playing ? "Pause" : "Play");

    shuffle.setActive (player.isShuffled());

    const auto mode = player.repeatMode();
    repeat.setIcon (mode == PlayQueue::Repeat::one ? Icons::repeatOne : Icons::repeat);
    repeat.setActive (mode != PlayQueue::Repeat::off);
    repeat.setTooltip (repeatTooltip (mode));

    const double level = player.volume();
    // Muted or at zero shows the off icon, below 0.5 shows the low icon, and anything else the
    // full one; 0.3, for example, shows volumeDown.
    mute.setIcon (player.isMuted() || level <= 0.0 ? Icons::volumeOff : level < 0.5 ? Icons::volumeDown : Icons::volumeUp);
    // Skipped while the user drags, so the thumb does not jump under the mouse.
    // dontSendNotification keeps onValueChange from writing the value back to the player.
    if (! volume.isMouseButtonDown())
        volume.setValue (level, juce::dontSendNotification);

    // Only an enabled equaliser with a preset other than "Flat" lights the button.
    equaliser.setActive (player.isEqEnabled() && player.settings().get (settingKeys::eqPreset) != "Flat");
    pitch.repaint(); // shows the speed

    // tick runs here as well as from the timer, so the times and seek bar are right after a pause,
    // when the timer is off.
    followPlayState();
    tick();
}

void PlayerBar::followPlayState()
{
    // Nothing moves while nothing plays: the tick runs only while it does.
    if (player.isPlaying())
    {
        // refresh runs often, and calling startTimerHz on a running timer resets it, so the timer
        // is only started when it is stopped.
        if (! isTimerRunning())
            startTimerHz (30);
    }
    else
    {
        stopTimer();
    }
}

void PlayerBar::tick()
{
    seek.update();

    const auto elapsedNow = Library::formatDuration (player.position());
    const auto totalNow = Library::formatDuration (player.length());
    // Comparing the formatted text keeps the 30 Hz tick from repainting the labels unless the
    // shown text actually differs.
    if (elapsedNow != elapsedShown)
    {
        elapsedShown = elapsedNow;
        repaint (areas.elapsed);
    }
    if (totalNow != totalShown)
    {
        totalShown = totalNow;
        repaint (areas.total);
    }
}

void PlayerBar::timerCallback()
{
    tick();
    // The engine stops by itself at the end of the queue.
    if (! player.isPlaying())
        stopTimer();
}

void PlayerBar::seeked (double)
{
    // A seek while paused gets no timer tick, so the seek bar and times are brought up to date
    // here.
    tick();
}

void PlayerBar::waveformChanged()
{
    // Only the seek bar draws the waveform, so only it repaints.
    seek.repaint();
}

// The cover may have arrived; the other calls may change the song's lines
// (a title edited, a favourite), the transport or the sound controls.
void PlayerBar::changeListenerCallback (juce::ChangeBroadcaster*) { refresh(); }
void PlayerBar::songChanged (const Song&, bool) { refresh(); }
void PlayerBar::songCleared() { refresh(); }
void PlayerBar::playStateChanged (bool) { refresh(); }
void PlayerBar::playResumed (const Song&) { refresh(); }
void PlayerBar::queueChanged() { refresh(); }
void PlayerBar::optionsChanged() { refresh(); }
void PlayerBar::libraryChanged() { refresh(); }

void PlayerBar::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();

    g.fillAll (palette.background);
    g.setColour (palette.divider);
    g.fillRect (0, 0, getWidth(), 1);

    drawSongCover (g, cover, areas.cover.toFloat());

    g.setColour (palette.text);
    g.setFont (theme.font (17.0f, FontWeight::Medium));
    g.drawText (titleLine(), areas.title, juce::Justification::bottomLeft, true);

    g.setColour (palette.textDim);
    g.setFont (theme.font (13.0f, FontWeight::Regular));
    g.drawText (artistLine(), areas.artist, juce::Justification::topLeft, true);

    g.setColour (palette.text.withAlpha (0.85f));
    g.setFont (theme.font (12.5f, FontWeight::Regular));
    // The times are centred and clipped without ellipsis, while the title and artist above end in
    // an ellipsis when too long.
    g.drawText (elapsedShown, areas.elapsed, juce::Justification::centred, false);
    g.drawText (totalShown, areas.total, juce::Justification::centred, false);
}

juce::String PlayerBar::titleLine() const
{
    return song ? song->title : juce::String ("Nothing playing");
}

juce::String PlayerBar::artistLine() const
{
    if (! song)
        return {};
    return song->artist.isNotEmpty() ? song->artist : juce::String ("Unknown artist");
}

bool PlayerBar::opensSongInfo (juce::Point<int> position) const
{
    // Cover and title act as a link only while there is a song. The artist line is handled
    // separately in mouseUp.
    return song && (areas.cover.contains (position) || areas.title.contains (position));
}

void PlayerBar::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (opensSongInfo (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                    : juce::MouseCursor::NormalCursor);
}

void PlayerBar::mouseUp (const juce::MouseEvent& e)
{
    // mouseWasClicked is false after a drag, so releasing the button at the end of a drag does not
    // navigate.
    if (! song || ! e.mouseWasClicked())
        return;

    // Cover and title are tested first. The artist opens a page only when the song has a real
    // artist, so the "Unknown artist" placeholder is not a link.
    if (opensSongInfo (e.getPosition()))
        navigator.navigate ({ PageId::songInfo, {}, {}, song->id });
    else if (areas.artist.contains (e.getPosition()) && song->artist.isNotEmpty())
        navigator.navigate ({ PageId::artist, song->artist });
}
} // namespace zelvo

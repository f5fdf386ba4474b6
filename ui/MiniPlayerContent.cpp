/*
 * Shows the current song in the mini player and keeps it up to date. Notifications from the
 * player, the artwork cache and the theme all end in refresh, which re-reads the song, its small
 * cover, the play state and "mini.alwaysOnTop". Seeks and waveform changes touch only the seek
 * bar. While something plays, a 30 Hz timer moves the seek bar. resized stores the cover, title
 * and artist rectangles that paint draws into.
 */
#include "ui/MiniPlayerContent.h"

#include "core/SettingsKeys.h"
#include "playback/Player.h"
#include "ui/Icons.h"
#include "ui/SongCover.h"
#include "ui/Theme.h"

#include <tuple>

namespace zelvo
{
MiniPlayer::Content::Content (Player& p, std::function<void()> onBack)
    : player (p),
      previous (Icons::skipPrevious, "Previous"),
      play (Icons::playArrow, "Play"),
      next (Icons::skipNext, "Next"),
      back (Icons::openInFull, "Back to the full window"),
      keepOnTop (Icons::pictureInPictureAlt, "Keep on top"),
      seek (p)
{
    play.setFilled (true);
    play.setIconScale (0.62f);
    previous.setIconScale (0.66f);
    next.setIconScale (0.66f);

    previous.onClick = [this] { player.previous(); };
    play.onClick = [this] { player.togglePlay(); };
    next.onClick = [this] { player.next(); };
    back.onClick = std::move (onBack);
    keepOnTop.onClick = [this] { toggleKeepOnTop(); };

    // None of the buttons takes the keyboard focus, so clicking one leaves the focus where it was.
    for (auto* button : { &previous, &play, &next, &back, &keepOnTop })
    {
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }
    addAndMakeVisible (seek);

    player.addListener (this);
    player.artworkCache().addChangeListener (this);
    Theme::get().changes().addChangeListener (this);
    // Registration comes before this first read, so a change made after it is not missed.
    refresh();
}

MiniPlayer::Content::~Content()
{
    // Stopped first so no tick runs while the listeners are being removed, in the reverse order of
    // registration.
    stopTimer();
    Theme::get().changes().removeChangeListener (this);
    player.artworkCache().removeChangeListener (this);
    player.removeListener (this);
}

// The cover cache and the theme; the player's calls below change the song,
// its lines or the play state.
void MiniPlayer::Content::changeListenerCallback (juce::ChangeBroadcaster*) { refresh(); }
void MiniPlayer::Content::songChanged (const Song&, bool) { refresh(); }
void MiniPlayer::Content::songCleared() { refresh(); }
void MiniPlayer::Content::playStateChanged (bool) { refresh(); }
void MiniPlayer::Content::playResumed (const Song&) { refresh(); }
void MiniPlayer::Content::seeked (double) { seek.update(); }
void MiniPlayer::Content::waveformChanged() { seek.repaint(); }

void MiniPlayer::Content::libraryChanged()
{
    // Most library changes are of other songs.
    const auto now = player.currentSongInfo();
    // Only presence, title, artist and whether there is a cover are compared, because only these
    // show. A change to another field of the current song repaints nothing.
    const auto shows = [] (const std::optional<Song>& s) {
        return s ? std::make_tuple (true, s->title, s->artist, s->hasArtwork)
                 : std::make_tuple (false, juce::String(), juce::String(), false);
    };
    if (shows (now) != shows (song))
        refresh();
}

void MiniPlayer::Content::refresh()
{
    song = player.currentSongInfo();
    // The small cover is used, and with no song the image is empty.
    artwork = song ? player.artworkCache().get (song->id, song->path, ArtworkCache::Size::small) : juce::Image();

    const bool playing = player.isPlaying();
    play.setIcon (playing ? Icons::pause : Icons::playArrow);
    play.setTooltip (playing ? "Pause" : "Play");
    keepOnTop.setActive (player.settings().getBool (settingKeys::miniAlwaysOnTop));

    // The seek bar moves only while something plays.
    if (playing)
    {
        // The guard matters because restarting a running timer resets its countdown, and frequent
        // notifications would then delay the ticks.
        if (! isTimerRunning())
            startTimerHz (30);
    }
    else
    {
        stopTimer();
    }
    seek.update();
    repaint();
}

void MiniPlayer::Content::timerCallback()
{
    seek.update();
    // The timer also ends itself once playback has stopped, so it does not keep running on an idle
    // player.
    if (! player.isPlaying())
        stopTimer();
}

void MiniPlayer::Content::toggleKeepOnTop()
{
    auto& settings = player.settings();
    // The flag is stored as the text "0" or "1"; flipping reads the current value first.
    settings.set (settingKeys::miniAlwaysOnTop, settings.getBool (settingKeys::miniAlwaysOnTop) ? "0" : "1");
    // Outside a MiniPlayer window only the setting and the button's look change.
    if (auto* window = findParentComponentOfClass<MiniPlayer>())
        window->applyAlwaysOnTopSetting();
    refresh();
}

void MiniPlayer::Content::resized()
{
    auto area = getLocalBounds().reduced (12);
    // Each jmin caps a strip at what is left, so a very small window gets empty rectangles rather
    // than negative ones.
    seek.setBounds (area.removeFromBottom (juce::jmin (30, area.getHeight())));
    area.removeFromBottom (juce::jmin (6, area.getHeight()));

    // In a 380 x 170 component, reducing by 12 gives 356 x 146. Taking the 30 px seek bar and the
    // 6 px gap leaves 104 px, so the cover is 104 x 104 and the text column 240 px wide.
    const int side = juce::jmin (area.getHeight(), area.getWidth());
    cover = area.removeFromLeft (side).withHeight (side);
    area.removeFromLeft (juce::jmin (12, area.getWidth()));

    // The column is a copy, so the transport row below is cut from the full height of area, beside
    // the cover, and not under the artist line.
    auto column = area;
    auto topRow = column.removeFromTop (juce::jmin (22, column.getHeight()));
    back.setBounds (topRow.removeFromRight (24));
    keepOnTop.setBounds (topRow.removeFromRight (24));
    titleLine = column.removeFromTop (juce::jmin (24, column.getHeight()));
    artistLine = column.removeFromTop (juce::jmin (20, column.getHeight()));

    const auto transportRow = area.removeFromBottom (juce::jmin (44, area.getHeight()));
    // The 132 px group holds previous at 1 to 35, play at 44 to 88 and next at 97 to 131. The 34
    // px buttons sit 5 px lower to centre them against the 44 px play button.
    const auto group = transportRow.withSizeKeepingCentre (132, transportRow.getHeight());
    const int top = group.getCentreY() - 22;
    previous.setBounds (group.getX() + 1, top + 5, 34, 34);
    play.setBounds (group.getX() + 44, top, 44, 44);
    next.setBounds (group.getX() + 97, top + 5, 34, 34);
}

void MiniPlayer::Content::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    g.fillAll (palette.background);

    drawSongCover (g, artwork, cover.toFloat());

    g.setColour (palette.text);
    g.setFont (theme.font (15.0f, FontWeight::Medium));
    g.drawText (song ? song->title : juce::String ("Nothing playing"), titleLine, juce::Justification::centredLeft, true);

    // With no song only "Nothing playing" is drawn, and the artist line stays blank.
    if (! song)
        return;

    g.setColour (palette.textDim);
    g.setFont (theme.font (12.5f, FontWeight::Regular));
    g.drawText (song->artist.isNotEmpty() ? song->artist : juce::String ("Unknown artist"), artistLine,
                juce::Justification::centredLeft, true);
}
} // namespace zelvo

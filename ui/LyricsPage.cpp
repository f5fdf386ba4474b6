/*
 * Shows the current song's lyrics in a scrolling list under a page header. The inner Lines
 * component draws one row per lyric line from the player's lyrics, highlights the row LyricsPage
 * passes in, and turns a click on a synced row into a seek. LyricsPage listens to the player and
 * the theme and rebuilds everything in refresh(). A 20 ms timer, running only while the page is
 * visible, calls tick(), which finds the sung line from the play position and, with Follow on,
 * scrolls it to the middle of the viewport.
 */
#include "ui/LyricsPage.h"

#include "playback/Player.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
// Joins the title, the artist and the lyrics' source in the subtitle.
const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
// Width in pixels of the Follow toggle, which sits in the header beside the search button.
constexpr int followWidth = 110;
} // namespace

//==============================================================================
LyricsPage::Lines::Lines (Player& p)
    : player (p)
{
}

void LyricsPage::Lines::setCurrentLine (int index)
{
    // Repaints only when the highlighted line really changes, since tick() calls this every 20 ms.
    if (index == current)
        return;
    current = index;
    repaint();
}

int LyricsPage::Lines::lineAtY (int y) const
{
    // Without this check, y from 155 to 199 would truncate to index 0 and select the first line
    // from the space above it.
    if (y < firstLineY)
        return -1;
    const auto index = (y - firstLineY) / lineHeight;
    return index < (int) player.lyrics().lines.size() ? index : -1;
}

int LyricsPage::Lines::preferredHeight() const
{
    // 200 of the extra 400 pixels is the space above the first line; the other 200 leaves room
    // below the last one. With 10 lines: 10 x 46 + 400 = 860. An empty lyrics object still counts
    // as one line.
    return juce::jmax ((int) player.lyrics().lines.size(), 1) * lineHeight + 400;
}

void LyricsPage::Lines::paint (juce::Graphics& g)
{
    const auto& lyrics = player.lyrics();
    if (lyrics.isEmpty())
        return;

    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    const auto visible = g.getClipBounds();
    const auto count = (int) lyrics.lines.size();
    // Only rows inside the clip are drawn. A clip from y 0 to 500 gives first = max(0, -200 / 46)
    // = 0 and last = min(count - 1, 300 / 46) = 6.
    const auto first = juce::jmax (0, (visible.getY() - firstLineY) / lineHeight);
    const auto last = juce::jmin (count - 1, (visible.getBottom() - firstLineY) / lineHeight);

    for (int i = first; i <= last; ++i)
    {
        // Rows keep a 40-pixel margin on each side; jmax stops the width going negative in a
        // narrow component.
        const juce::Rectangle<int> box (40, firstLineY + i * lineHeight, juce::jmax (0, getWidth() - 80), lineHeight);
        const auto& text = lyrics.lines[(size_t) i].text;

        // Plain lines all alike; synced ones sung, still to come, or current.
        auto colour = palette.text.withMultipliedAlpha (0.75f);
        // The defaults apply to synced lines not sung yet. With current at -1, no line counts as
        // sung, so every synced line keeps them.
        auto height = 20.0f;
        auto weight = FontWeight::Medium;
        if (! lyrics.synced)
            colour = palette.text.withMultipliedAlpha (0.9f);
        else if (i == current)
            colour = palette.accent, height = 26.0f, weight = FontWeight::SemiBold;
        else if (i < current)
            colour = palette.textDim;

        if (text.trim().isEmpty())
        {
            // An instrumental line: a note from the icon font, which has one
            // whatever the text font lacks.
            drawIcon (g, Icons::musicNote, box.toFloat().withSizeKeepingCentre (height, height), colour);
            continue;
        }

        g.setColour (colour);
        g.setFont (theme.font (height, weight));
        // Fits the text on one line, squeezing it to no less than 80% of its width before
        // shortening it.
        g.drawFittedText (text, box, juce::Justification::centred, 1, 0.8f);
    }
}

void LyricsPage::Lines::mouseMove (const juce::MouseEvent& e)
{
    // Only synced lines have times to seek to, so only they show the pointing hand.
    const bool clickable = player.lyrics().synced && lineAtY (e.y) >= 0;
    setMouseCursor (clickable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void LyricsPage::Lines::mouseUp (const juce::MouseEvent& e)
{
    const auto& lyrics = player.lyrics();
    // mouseWasClicked rules out drags, so scrolling by dragging never seeks.
    if (! e.mouseWasClicked() || ! e.mods.isLeftButtonDown() || ! lyrics.synced)
        return;

    const auto index = lineAtY (e.y);
    if (index < 0)
        return;

    // Starts playback if it was paused, so a click always plays from the chosen line.
    player.seek (lyrics.lines[(size_t) index].time);
    if (! player.isPlaying())
        player.togglePlay();
}

//==============================================================================
LyricsPage::LyricsPage (Player& p, Navigator& nav)
    : player (p), navigator (nav), content (p), search ("Search online", Icons::search)
{
    // The viewport shows the Lines member without owning it.
    view.setViewedComponent (&content, false);
    // Vertical scroll bar only: rows are always as wide as the view.
    view.setScrollBarsShown (true, false);
    view.setScrollBarThickness (12);
    addAndMakeVisible (view);

    search.setTooltip ("Look this song's lyrics up at LRCLIB now");
    search.onClick = [this] { player.searchLyricsOnline(); };
    addAndMakeVisible (search);

    follow.setToggleState (true, juce::dontSendNotification);
    follow.setTooltip ("Keep the line being sung in the middle");
    // Turning Follow on runs a tick at once, so the view jumps to the sung line without waiting
    // for the timer.
    follow.onClick = [this] { tick(); };
    addAndMakeVisible (follow);

    player.addListener (this);
    Theme::get().changes().addChangeListener (this);
    // Sizes the lines and sets the buttons from the player's state at construction.
    refresh();
}

LyricsPage::~LyricsPage()
{
    // Stops the timer first so no tick runs while the page is being taken apart.
    stopTimer();
    Theme::get().changes().removeChangeListener (this);
    player.removeListener (this);
}

// The theme; the player's calls below change the song or its lyrics.
void LyricsPage::changeListenerCallback (juce::ChangeBroadcaster*) { refresh(); }
void LyricsPage::songChanged (const Song&, bool) { refresh(); }
void LyricsPage::songCleared() { refresh(); }
void LyricsPage::lyricsChanged() { refresh(); }

void LyricsPage::libraryChanged()
{
    // Only an edit of the current song's title or artist shows here.
    if (subtitle() != shownSubtitle)
        refresh();
}

void LyricsPage::refresh()
{
    // Before the viewport is laid out, its maximum visible width is 0, so the viewport's own width
    // is used.
    content.setSize (view.getMaximumVisibleWidth() > 0 ? view.getMaximumVisibleWidth() : view.getWidth(), content.preferredHeight());
    // Forgets the last line so that tick() below compares afresh against the new lyrics.
    lastIndex = -2;
    // Another song starts at the top.
    if (player.currentSongId() != shownSong)
    {
        shownSong = player.currentSongId();
        view.setViewPosition (0, 0);
    }
    // Hidden while nothing plays or while a search is already running.
    search.setVisible (player.currentSongInfo().has_value() && ! player.isSearchingLyrics());
    // With no lyrics the viewport is hidden, and paint() shows emptyMessage() in its place.
    view.setVisible (! player.lyrics().isEmpty());
    // Stored so that libraryChanged() can tell whether a library edit touched the current song.
    shownSubtitle = subtitle();
    resized();
    tick();
    repaint();
}

void LyricsPage::visibilityChanged()
{
    followPage();
}

void LyricsPage::followPage()
{
    if (isVisible())
    {
        // Only started if it is not running, so repeated visibility changes do not restart its
        // period.
        if (! isTimerRunning())
            startTimer (20);
        // Sets the right line at once rather than up to 20 ms later.
        tick();
    }
    else
    {
        stopTimer();
    }
}

void LyricsPage::timerCallback()
{
    // A page in a hidden window (the mini player's time) has nothing to draw.
    if (isShowing())
        tick();
}

void LyricsPage::tick()
{
    const auto index = player.lyrics().lineAt (player.position());
    if (index != lastIndex)
    {
        lastIndex = index;
        content.setCurrentLine (index);
    }

    if (follow.getToggleState() && index >= 0)
    {
        const auto top = juce::jmax (0, index * lineHeight - view.getHeight() / 2 + firstLineY + lineHeight / 2);
        // Scrolls only when the position differs, so a still view is not moved every tick.
        if (top != view.getViewPositionY())
            view.setViewPosition (0, top);
    }
}

juce::String LyricsPage::subtitle() const
{
    const auto song = player.currentSongInfo();
    if (! song)
        return {};

    // An empty artist shows as "Unknown artist".
    auto text = song->title + separator + (song->artist.isNotEmpty() ? song->artist : juce::String ("Unknown artist"));
    const auto& lyrics = player.lyrics();
    if (! lyrics.isEmpty())
    {
        text << separator << lyrics.source;
        // Some labels already say so.
        if (lyrics.synced && ! lyrics.source.endsWith ("(synced)"))
            text << " (synced)";
    }
    return text;
}

juce::String LyricsPage::emptyMessage() const
{
    // Checked in order: lyrics present, no song, a search running, the service busy, nothing
    // found.
    if (! player.lyrics().isEmpty())
        return {};
    if (! player.currentSongInfo())
        return "Nothing playing";
    if (player.isSearchingLyrics())
        return "Looking for lyrics...";
    if (player.isLyricsBusy())
        return "LRCLIB is busy right now - try Search online again in a moment";
    return "No lyrics found for this song";
}

void LyricsPage::resized()
{
    const auto area = layoutHeader (getLocalBounds(), { &follow, &search });
    // The toggle needs room for its label; it ends 12 pixels before the button.
    const auto right = search.isVisible() ? search.getX() - 12 : getTitleArea().getRight();
    // 110 wide and 36 high, centred on the title area's vertical middle.
    follow.setBounds (right - followWidth, getTitleArea().getCentreY() - 18, followWidth, 36);

    // The viewport takes the area layoutHeader returns.
    view.setBounds (area);
    // Resized again because the viewport's new width can change the visible width.
    content.setSize (view.getMaximumVisibleWidth(), content.preferredHeight());
}

void LyricsPage::paint (juce::Graphics& g)
{
    paintHeader (g, "Lyrics", subtitle());

    const auto message = emptyMessage();
    if (message.isEmpty())
        return;

    const auto& theme = Theme::get();
    g.setColour (theme.palette().textDim);
    g.setFont (theme.font (15.0f, FontWeight::Regular));
    g.drawText (message, getLocalBounds().withTrimmedTop (76).reduced (40, 0), juce::Justification::centred, true);
}
} // namespace zelvo

/*
 * Tests the player bar and pitch panel against the fixture's player, without a screen. A
 * RecordingNavigator stands in for navigation and keeps every route and mini-player switch the bar
 * asks for. Mouse input is fed straight into the handlers as hand-built events, and each listener
 * a test adds is removed before it goes out of scope. Many player changes reach the widgets
 * through the message loop, so tests call deliverPendingMessages, or waitUntil for changes that
 * come on a later engine tick, before they look at the widgets.
 */
#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/PitchPanel.h"
#include "ui/PlayerBar.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::RecordingNavigator;

/** Counts the seeks the player announces. */
struct SeekCounter : Player::Listener
{
    // Each announced seek is appended in order, so tests check both how many seeks happened and
    // where each one went.
    void seeked (double seconds) override { positions.push_back (seconds); }
    std::vector<double> positions;
};

/** Lies over a component and keeps the areas that were painted again. */
struct PaintWatcher : juce::Component
{
    // Clicks pass through to the bar below, so the watcher can cover the whole bar without taking
    // its mouse events.
    PaintWatcher() { setInterceptsMouseClicks (false, false); }
    // The clip bounds are the area this paint covers; adding them to a RectangleList keeps the
    // union of every repainted area since the last clear.
    void paint (juce::Graphics& g) override { painted.add (g.getClipBounds()); }
    juce::RectangleList<int> painted;
};

// Builds a left-button event whose event and originating components are both the target, with the
// same time for the event and its mouse-down and a click count of 1; dragged marks it as part of a
// drag.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                             &component, &component, now, position, now, 1, dragged);
}

/** At x, halfway down. */
juce::MouseEvent mouseAt (juce::Component& component, float x, bool dragged = false)
{
    // Only x varies; the vertical centre keeps the point inside the component whatever its height.
    return mouseEvent (component, { x, (float) component.getHeight() / 2.0f }, dragged);
}

// Takes the integer points that layout() returns, such as a rectangle's centre.
juce::MouseEvent clickAt (juce::Component& component, juce::Point<int> position)
{
    return mouseEvent (component, position.toFloat());
}

class PlayerBarTest : public test::PlayerWindowTest
{
protected:
    // The default width and the height of 118 are the wide case that LayoutAtTwoWidths checks.
    std::unique_ptr<PlayerBar> makeBar (int width = 1360)
    {
        // The bar gets this fixture's navigator, so every route it requests ends up in
        // navigator.routes.
        auto bar = std::make_unique<PlayerBar> (*player, navigator);
        bar->setSize (width, 118);
        return bar;
    }

    RecordingNavigator navigator;
};

TEST_F (PlayerBarTest, WithNothingPlayingTheBarSaysSoAndIgnoresClicks)
{
    start();
    auto bar = makeBar();

    EXPECT_EQ (bar->titleLine(), "Nothing playing");
    EXPECT_EQ (bar->artistLine(), "");
    EXPECT_FALSE (bar->favouriteButton().isEnabled());
    EXPECT_EQ (bar->playButton().getTooltip(), "Play");

    // Cover, title and artist are the clickable areas; with no song none of them may ask for a
    // route.
    bar->mouseUp (clickAt (*bar, bar->layout().cover.getCentre()));
    bar->mouseUp (clickAt (*bar, bar->layout().title.getCentre()));
    bar->mouseUp (clickAt (*bar, bar->layout().artist.getCentre()));
    EXPECT_TRUE (navigator.routes.empty());

    // The seek bar has nothing to seek in.
    SeekCounter seeks;
    // Registered before the seek-bar events so that any seek they cause is recorded, and removed
    // before seeks goes out of scope.
    player->addListener (&seeks);
    bar->seekBar().mouseDown (mouseAt (bar->seekBar(), 100.0f));
    bar->seekBar().mouseUp (mouseAt (bar->seekBar(), 100.0f));
    EXPECT_TRUE (seeks.positions.empty());
    player->removeListener (&seeks);
}

TEST_F (PlayerBarTest, ASongWithoutArtistShowsUnknownArtistThatGoesNowhere)
{
    // An empty artist string is what the bar shows as "Unknown artist".
    const auto anonymous = addSong ("Untitled Hum", "");
    const auto named = addSong ("Naima", "John Coltrane");
    start().playSongs ({ anonymous, named }, 0, false);
    auto bar = makeBar();

    EXPECT_EQ (bar->titleLine(), "Untitled Hum");
    EXPECT_EQ (bar->artistLine(), "Unknown artist");
    EXPECT_TRUE (bar->favouriteButton().isEnabled());
    EXPECT_EQ (bar->playButton().getTooltip(), "Pause");

    // The artist click comes first and must add no route; the title and cover clicks then add the
    // two routes checked below.
    bar->mouseUp (clickAt (*bar, bar->layout().artist.getCentre()));
    EXPECT_TRUE (navigator.routes.empty());
    bar->mouseUp (clickAt (*bar, bar->layout().title.getCentre()));
    bar->mouseUp (clickAt (*bar, bar->layout().cover.getCentre()));
    ASSERT_EQ (navigator.routes.size(), 2u);
    EXPECT_EQ (navigator.routes[0], Route (PageId::songInfo, {}, {}, anonymous));
    EXPECT_EQ (navigator.routes[1], Route (PageId::songInfo, {}, {}, anonymous));

    // The bar learns of the new song through the message loop, hence the delivery before reading
    // the artist line.
    player->next();
    test::deliverPendingMessages();
    EXPECT_EQ (bar->artistLine(), "John Coltrane");
    bar->mouseUp (clickAt (*bar, bar->layout().artist.getCentre()));
    ASSERT_EQ (navigator.routes.size(), 3u);
    EXPECT_EQ (navigator.routes[2], Route (PageId::artist, "John Coltrane"));
}

TEST_F (PlayerBarTest, ButtonsActThroughThePlayer)
{
    const auto id = addSong ("Naima", "John Coltrane");
    start().playSongs ({ id }, 0, false);
    auto bar = makeBar();

    // The player pauses within the click, but the icon changes only after the engine reports it,
    // so the icon is polled.
    bar->playButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_FALSE (player->isPlaying());
    // The engine tells of a pause on its next tick, not within the click.
    EXPECT_TRUE (test::waitUntil ([&] { return bar->playButton().getIcon() == Icons::playArrow; }));

    bar->favouriteButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_TRUE (player->currentSongInfo()->isFavourite);
    // The favourite icon and its highlight both follow the player's current song info.
    EXPECT_EQ (bar->favouriteButton().getIcon(), Icons::favorite);
    EXPECT_TRUE (bar->favouriteButton().isActive());

    bar->shuffleButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_TRUE (player->isShuffled());
    EXPECT_TRUE (bar->shuffleButton().isActive());

    // Each button must push a route to its own page; routes.back() checks only the route just
    // added.
    const std::pair<IconButton*, PageId> pages[] = {
        { &bar->lyricsButton(), PageId::lyrics }, { &bar->queueButton(), PageId::queue }, { &bar->equaliserButton(), PageId::equaliser },
    };
    for (const auto& [button, page] : pages)
    {
        button->triggerClick();
        test::deliverPendingMessages();
        ASSERT_FALSE (navigator.routes.empty());
        EXPECT_EQ (navigator.routes.back(), Route (page));
    }
    // The mini player is not a route; the navigator counts switches instead.
    bar->miniPlayerButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_EQ (navigator.miniPlayerSwitches, 1);

    // None of them takes the keyboard away from the main component.
    for (auto* child : bar->getChildren())
        EXPECT_FALSE (child->getWantsKeyboardFocus()) << child->getName();
}

TEST_F (PlayerBarTest, RepeatShowsItsModeInGlyphHighlightAndTooltip)
{
    start();
    auto bar = makeBar();
    // Cases run in click order: off, all, one, then back to off, so each click advances one step
    // of the cycle and the first case checks the state before any click.
    struct Case { int icon; bool active; const char* tooltip; };
    const Case cases[] = {
        { Icons::repeat, false, "Repeat: off" },
        { Icons::repeat, true, "Repeat: all" },
        { Icons::repeatOne, true, "Repeat: one" },
        { Icons::repeat, false, "Repeat: off" },
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.tooltip);
        EXPECT_EQ (bar->repeatButton().getIcon(), expected.icon);
        EXPECT_EQ (bar->repeatButton().isActive(), expected.active);
        EXPECT_EQ (bar->repeatButton().getTooltip(), expected.tooltip);
        bar->repeatButton().triggerClick();
        test::deliverPendingMessages();
    }
}

TEST_F (PlayerBarTest, TheEqualiserIsHighlightedOnlyWhenOnWithAPresetOtherThanFlat)
{
    start();
    auto bar = makeBar();
    struct Case { bool enabled; const char* preset; bool highlighted; };
    // Only enabled with a non-Flat preset lights up: Flat on, Rock off and Flat off all stay
    // plain.
    const Case cases[] = {
        { true, "Flat", false },
        { false, "Rock", false },
        { false, "Flat", false },
        { true, "Rock", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.preset) + (c.enabled ? " on" : " off"));
        // The preset is applied before the enable flag, so each case sets both from whatever the
        // previous case left.
        player->applyEqPreset (c.preset);
        player->setEqEnabled (c.enabled);
        test::deliverPendingMessages();
        EXPECT_EQ (bar->equaliserButton().isActive(), c.highlighted);
    }
}

TEST_F (PlayerBarTest, MuteGlyphFollowsVolumeAndTheSliderUnmutes)
{
    start();
    auto bar = makeBar();
    struct Case { double volume; bool muted; int icon; };
    // The icon boundary sits at 0.5: 0.5 still shows volumeUp, 0.49 shows volumeDown, 0.0
    // volumeOff, and muting at 0.8 also shows volumeOff while the slider keeps 0.8.
    const Case cases[] = {
        { 0.8, false, Icons::volumeUp }, { 0.5, false, Icons::volumeUp }, { 0.49, false, Icons::volumeDown },
        { 0.0, false, Icons::volumeOff }, { 0.8, true, Icons::volumeOff },
    };
    for (const auto& c : cases)
    {
        player->setVolume (c.volume);
        player->setMuted (c.muted);
        test::deliverPendingMessages();
        EXPECT_EQ (bar->muteButton().getIcon(), c.icon) << c.volume << (c.muted ? " muted" : "");
        EXPECT_DOUBLE_EQ (bar->volumeSlider().getValue(), c.volume);
    }

    // A synchronous notification runs the slider's listener inside setValue; moving the slider
    // unmutes the player that the last case left muted.
    bar->volumeSlider().setValue (0.3, juce::sendNotificationSync);
    EXPECT_NEAR (player->volume(), 0.3, 1e-6);
    EXPECT_FALSE (player->isMuted());

    // From unmuted the mute button turns muting on.
    bar->muteButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_TRUE (player->isMuted());
}

TEST_F (PlayerBarTest, DraggingMovesThePlayheadAndSeeksOnceOnRelease)
{
    const auto id = addSong ("Naima", "John Coltrane");
    start().playSongs ({ id }, 0, false);
    // Stopped, the position changes only through the seek bar, so the shown playhead depends on
    // the drag alone.
    player->stop();
    auto bar = makeBar();
    auto& seekBar = bar->seekBar();
    // update() reads the song's length into the seek bar; a zero length would make the fractions
    // below meaningless.
    seekBar.update();
    ASSERT_GT (seekBar.shownLength(), 0.0);
    const float width = (float) seekBar.getWidth();

    SeekCounter seeks;
    player->addListener (&seeks);

    seekBar.mouseDown (mouseAt (seekBar, width * 0.25f));
    seekBar.mouseDrag (mouseAt (seekBar, width * 0.5f, true));
    seekBar.update();
    // While dragging, the shown position follows the pointer: half the width shows half the
    // length.
    EXPECT_NEAR (seekBar.shownPosition(), seekBar.shownLength() * 0.5, 0.05);
    EXPECT_NEAR (seekBar.hoverPosition(), width * 0.5f, 1.0f);
    // At twice the width the hover position is clamped to the last pixel, getWidth() - 1.
    seekBar.mouseDrag (mouseAt (seekBar, width * 2.0f, true)); // past the end: clamped
    EXPECT_EQ (seekBar.hoverPosition(), seekBar.getWidth() - 1);
    seekBar.mouseDrag (mouseAt (seekBar, width * 0.6f, true));
    // Drags only move the shown playhead; no seek is announced until release.
    EXPECT_TRUE (seeks.positions.empty());

    // Release seeks once, to the fraction of the length under the pointer; the player's own
    // position then catches up some time later.
    seekBar.mouseUp (mouseAt (seekBar, width * 0.6f, true));
    ASSERT_EQ (seeks.positions.size(), 1u);
    EXPECT_NEAR (seeks.positions[0], player->length() * 0.6, 0.05);
    EXPECT_TRUE (test::waitUntil ([&] { return std::abs (player->position() - player->length() * 0.6) < 0.05; }));

    // A click without a drag seeks to the clicked point.
    seekBar.mouseDown (mouseAt (seekBar, width * 0.25f));
    seekBar.mouseUp (mouseAt (seekBar, width * 0.25f));
    ASSERT_EQ (seeks.positions.size(), 2u);
    EXPECT_NEAR (seeks.positions[1], player->length() * 0.25, 0.05);
    player->removeListener (&seeks);
}

TEST_F (PlayerBarTest, TheTimeLabelsRepaintOnlyThemselvesAndTheSeekBar)
{
    const auto id = addSong ("Naima", "John Coltrane");
    ASSERT_TRUE (start().playSong (id, 0.0, false)); // loaded, never started: nothing else changes meanwhile

    auto bar = makeBar();
    // Added last and sized to the whole bar, the watcher lies on top, so any region the bar
    // repaints also paints the watcher's clip there.
    PaintWatcher watcher;
    bar->addAndMakeVisible (watcher);
    watcher.setBounds (bar->getLocalBounds());
    // On the desktop the bar gets real paint calls rather than none.
    bar->addToDesktop (0);
    bar->setVisible (true);
    // The start's own news (the first scan, the cover looked for, the
    // waveform) has come and gone.
    ASSERT_TRUE (test::waitUntil ([&] {
        return ! watcher.painted.isEmpty() && ! player->scanner().isScanning() && player->artworkCache().jobsInFlight() == 0
               && ! player->waveform().isEmpty();
    }));
    test::deliverPendingMessages();
    // Clears, then forces one full repaint and waits for it, so later paints start from a settled
    // bar.
    watcher.painted.clear();
    bar->repaint();
    ASSERT_TRUE (test::waitUntil ([&] { return watcher.painted.containsRectangle (bar->getLocalBounds()); }));
    EXPECT_EQ (bar->elapsedText(), "0:00");
    // The song is 20 s long, as the total label shows.
    EXPECT_EQ (bar->totalText(), "0:20");

    // A paint covers the bounds of what was asked for: the elapsed time and
    // the strip of the seek bar the playhead crossed, both in the seek row.
    // The start's late news (the song's analysis stored) repaints the whole
    // bar once at a moment of its own; a seek that meets it is tried again.
    const auto layout = bar->layout();
    const auto seekRow = layout.elapsed.getUnion (layout.seekBar);
    auto onlyTheSeekRow = [&] {
        for (const auto& area : watcher.painted)
            if (! seekRow.contains (area))
                return false;
        return true;
    };
    // Up to three tries, because a whole-bar repaint from the start's late news can fall in the
    // same window as a seek; the loop stops at the first try whose paints all stay inside the seek
    // row.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        watcher.painted.clear();
        // Seeks to 7.5, 8.5, then 9.5 s; the elapsed text changes at once, to "0:07", "0:08" or
        // "0:09".
        player->seek (7.5 + attempt);
        EXPECT_EQ (bar->elapsedText(), "0:0" + juce::String (7 + attempt));
        ASSERT_TRUE (test::waitUntil ([&] { return ! watcher.painted.isEmpty(); }));
        // After the first paint arrives, queued messages run so any further paints from the same
        // seek are in the list before the check.
        test::deliverPendingMessages();
        if (onlyTheSeekRow())
            break;
    }

    // Checks only the last try's paints.
    for (const auto& area : watcher.painted)
        EXPECT_TRUE (seekRow.contains (area)) << area.toString();
    EXPECT_TRUE (watcher.painted.intersectsRectangle (layout.elapsed));
    // The total does not change with a seek, so its label must not be repainted.
    EXPECT_FALSE (watcher.painted.intersectsRectangle (layout.total));
    // Even 9.5 s of 20 s is under half the bar, so the playhead never crosses the seek bar's right
    // half.
    EXPECT_FALSE (watcher.painted.intersectsRectangle (layout.seekBar.withTrimmedLeft (layout.seekBar.getWidth() / 2)));
}

TEST_F (PlayerBarTest, LayoutAtTwoWidths)
{
    using R = juce::Rectangle<int>;
    struct Expected { int width; PlayerBar::Layout layout; };
    // Narrowing from 1360 to 980 removes 380 px: the cover and elapsed label stay put, the title
    // and artist lose 114 px, the controls right of them move left, and the seek bar shrinks by
    // the full 380 px with 8 px gaps to both time labels.
    PlayerBar::Layout wide, narrow;
    wide.cover = R (16, 8, 62, 62);         narrow.cover = R (16, 8, 62, 62);
    wide.favourite = R (379, 22, 34, 34);   narrow.favourite = R (265, 22, 34, 34);
    wide.title = R (92, 4, 286, 35);        narrow.title = R (92, 4, 172, 35);
    wide.artist = R (92, 39, 286, 35);      narrow.artist = R (92, 39, 172, 35);
    wide.shuffle = R (577, 23, 32, 32);     narrow.shuffle = R (351, 23, 32, 32);
    wide.play = R (669, 15, 48, 48);        narrow.play = R (443, 15, 48, 48);
    wide.repeat = R (777, 23, 32, 32);      narrow.repeat = R (551, 23, 32, 32);
    wide.volume = R (1244, 27, 100, 24);    narrow.volume = R (864, 27, 100, 24);
    wide.mute = R (1210, 23, 32, 32);       narrow.mute = R (830, 23, 32, 32);
    wide.miniPlayer = R (1168, 23, 32, 32); narrow.miniPlayer = R (788, 23, 32, 32);
    wide.lyrics = R (1060, 23, 32, 32);     narrow.lyrics = R (680, 23, 32, 32);
    wide.pitch = R (996, 24, 60, 30);       narrow.pitch = R (626, 24, 60, 30);
    wide.elapsed = R (16, 82, 52, 32);      narrow.elapsed = R (16, 82, 52, 32);
    wide.total = R (1292, 82, 52, 32);      narrow.total = R (912, 82, 52, 32);
    wide.seekBar = R (76, 84, 1208, 28);    narrow.seekBar = R (76, 84, 828, 28);

    for (const auto& [width, expected] : { Expected { 1360, wide }, Expected { 980, narrow } })
    {
        SCOPED_TRACE (width);
        // layoutFor depends only on width and height, so no bar is built here.
        const auto l = PlayerBar::layoutFor (width, 118);
        EXPECT_EQ (l.cover, expected.cover);
        EXPECT_EQ (l.favourite, expected.favourite);
        EXPECT_EQ (l.title, expected.title);
        EXPECT_EQ (l.artist, expected.artist);
        EXPECT_EQ (l.shuffle, expected.shuffle);
        EXPECT_EQ (l.play, expected.play);
        EXPECT_EQ (l.repeat, expected.repeat);
        EXPECT_EQ (l.volume, expected.volume);
        EXPECT_EQ (l.mute, expected.mute);
        EXPECT_EQ (l.miniPlayer, expected.miniPlayer);
        EXPECT_EQ (l.lyrics, expected.lyrics);
        EXPECT_EQ (l.pitch, expected.pitch);
        EXPECT_EQ (l.elapsed, expected.elapsed);
        EXPECT_EQ (l.total, expected.total);
        EXPECT_EQ (l.seekBar, expected.seekBar);
    }
}

TEST_F (PlayerBarTest, SpeedTextRoundsHalvesToEven)
{
    const std::pair<double, const char*> cases[] = {
        { 1.0, "0%" }, { 1.125, "+12%" }, { 1.375, "+38%" }, { 0.875, "-12%" }, { 0.98, "-2%" }, { 1.5, "+50%" }, { 0.5, "-50%" },
    };
    for (const auto& [speed, text] : cases)
        EXPECT_EQ (PitchButton::speedText (PitchButton::percentFor (speed)), text) << speed;
}

TEST_F (PlayerBarTest, ThePitchSliderSnapsToNormalSpeedWithinOnePointFivePerCent)
{
    start();
    // The panel is built directly on the player, not through the bar.
    PitchPanel panel (*player);
    panel.setSize (96, 250);
    // Slider values within 1.5% of 1.0 snap to it: 0.99 and 1.01 give 1.0, while 0.98 (2% off) and
    // 1.2 stay as set.
    const std::pair<double, double> cases[] = { { 0.99, 1.0 }, { 1.01, 1.0 }, { 0.98, 0.98 }, { 1.2, 1.2 } };
    for (const auto& [slider, rate] : cases)
    {
        panel.speedSlider().setValue (slider, juce::sendNotificationSync);
        EXPECT_NEAR (player->rate(), rate, 1e-9) << slider;
    }

    panel.speedSlider().setValue (0.98, juce::sendNotificationSync);
    EXPECT_EQ (PitchButton::percentFor (player->rate()), -2);
    // refresh() is what makes the reset button's enablement follow the current rate.
    panel.refresh();
    EXPECT_TRUE (panel.resetButton().isEnabled());

    // Reset goes back to normal speed through the slider, a moment later.
    panel.resetButton().triggerClick();
    EXPECT_TRUE (test::waitUntil ([&] { return player->rate() == 1.0; }));
    panel.refresh();
    EXPECT_FALSE (panel.resetButton().isEnabled());

    // A change made elsewhere reaches the open panel.
    player->setRate (1.3);
    player->setKeylock (true);
    panel.refresh();
    EXPECT_DOUBLE_EQ (panel.speedSlider().getValue(), 1.3);
    EXPECT_EQ (panel.keylockButton().getIcon(), Icons::lock);
    EXPECT_EQ (panel.keylockButton().getTooltip(), "Keylock on: speed changes keep the pitch");

    // One click turns keylock off: open lock, no highlight, and the turntable tooltip.
    panel.keylockButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_FALSE (player->isKeylockOn());
    EXPECT_EQ (panel.keylockButton().getIcon(), Icons::lockOpen);
    EXPECT_FALSE (panel.keylockButton().isActive());
    EXPECT_EQ (panel.keylockButton().getTooltip(), "Keylock off: pitch follows speed, like a turntable");
}
} // namespace
} // namespace zelvo

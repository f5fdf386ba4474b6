#pragma once

#include "playback/Player.h"
#include "ui/IconButton.h"
#include "ui/PitchButton.h"
#include "ui/WaveformSeekBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo
{
class Navigator;

/** The strip along the bottom of the main window: the current song's cover,
    title and artist; the transport; favourite, lyrics, queue, equaliser,
    mini player, speed, mute and volume; and the waveform seek bar with the
    elapsed and total time. A view of the player: it reads the player when
    the player says something it shows changed, and acts only through the
    player's operations. */
class PlayerBar : public juce::Component,
                  private juce::ChangeListener,
                  private Player::Listener,
                  private juce::Timer
{
public:
    PlayerBar (Player& player, Navigator& navigator);
    ~PlayerBar() override;

    /** Where everything goes in a bar of that size. */
    struct Layout
    {
        juce::Rectangle<int> cover, title, artist, favourite;
        juce::Rectangle<int> shuffle, previous, play, next, repeat;
        juce::Rectangle<int> pitch, lyrics, queue, equaliser, miniPlayer, mute, volume;
        juce::Rectangle<int> elapsed, total, seekBar;
    };
    static Layout layoutFor (int width, int height);

    /** Reads the player, the library and the cover again and repaints. */
    void refresh();

    /** The 30 Hz tick: moves the seek bar, repaints the two times when their
        text changed. Runs only while something plays. */
    void tick();

    const Layout& layout() const noexcept { return areas; }
    const juce::String& elapsedText() const noexcept { return elapsedShown; }
    const juce::String& totalText() const noexcept { return totalShown; }
    /** The song's title, or "Nothing playing". */
    juce::String titleLine() const;
    /** The artist, "Unknown artist" for a song without one, empty without a song. */
    juce::String artistLine() const;

    IconButton& favouriteButton() noexcept { return favourite; }
    IconButton& shuffleButton() noexcept { return shuffle; }
    IconButton& previousButton() noexcept { return previous; }
    IconButton& playButton() noexcept { return play; }
    IconButton& nextButton() noexcept { return next; }
    IconButton& repeatButton() noexcept { return repeat; }
    IconButton& lyricsButton() noexcept { return lyrics; }
    IconButton& queueButton() noexcept { return queue; }
    IconButton& equaliserButton() noexcept { return equaliser; }
    IconButton& miniPlayerButton() noexcept { return miniPlayer; }
    IconButton& muteButton() noexcept { return mute; }
    PitchButton& pitchButton() noexcept { return pitch; }
    juce::Slider& volumeSlider() noexcept { return volume; }
    WaveformSeekBar& seekBar() noexcept { return seek; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void songChanged (const Song& song, bool autoplay) override;
    void songCleared() override;
    void playStateChanged (bool playing) override;
    void playResumed (const Song& song) override;
    void queueChanged() override;
    void optionsChanged() override;
    void libraryChanged() override;
    void seeked (double seconds) override;
    void waveformChanged() override;
    void timerCallback() override;
    void followPlayState();
    bool opensSongInfo (juce::Point<int> position) const;

    Player& player;
    Navigator& navigator;

    IconButton favourite, shuffle, previous, play, next, repeat;
    IconButton lyrics, queue, equaliser, miniPlayer, mute;
    PitchButton pitch;
    juce::Slider volume { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    WaveformSeekBar seek;

    Layout areas;
    juce::String elapsedShown, totalShown;
    std::optional<Song> song;
    juce::Image cover;

    JUCE_DECLARE_NON_COPYABLE (PlayerBar)
};
} // namespace zelvo

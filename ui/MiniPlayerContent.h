#pragma once

#include "library/Song.h"
#include "playback/Player.h"
#include "ui/IconButton.h"
#include "ui/MiniPlayer.h"
#include "ui/WaveformSeekBar.h"

#include <optional>

namespace zelvo
{
/** What the mini player window shows: the current song's cover, title and
    artist, previous / play / next, the waveform seek bar, "Keep on top" and
    the way back to the full window. */
class MiniPlayer::Content : public juce::Component,
                            private juce::ChangeListener,
                            private Player::Listener,
                            private juce::Timer
{
public:
    Content (Player& player, std::function<void()> onBack);
    ~Content() override;

    /** Reads the song, its cover, the play state and "mini.alwaysOnTop" again. */
    void refresh();

    /** Flips "mini.alwaysOnTop" and has the window follow it. */
    void toggleKeepOnTop();

    IconButton& previousButton() noexcept { return previous; }
    IconButton& playButton() noexcept { return play; }
    IconButton& nextButton() noexcept { return next; }
    IconButton& backButton() noexcept { return back; }
    IconButton& keepOnTopButton() noexcept { return keepOnTop; }
    WaveformSeekBar& seekBar() noexcept { return seek; }

    juce::Rectangle<int> coverArea() const noexcept { return cover; }
    juce::Rectangle<int> titleArea() const noexcept { return titleLine; }
    juce::Rectangle<int> artistArea() const noexcept { return artistLine; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void songChanged (const Song& song, bool autoplay) override;
    void songCleared() override;
    void playStateChanged (bool playing) override;
    void playResumed (const Song& song) override;
    void libraryChanged() override;
    void seeked (double seconds) override;
    void waveformChanged() override;
    void timerCallback() override;

    Player& player;
    IconButton previous, play, next, back, keepOnTop;
    WaveformSeekBar seek;
    juce::Rectangle<int> cover, titleLine, artistLine;
    std::optional<Song> song;
    juce::Image artwork;

    JUCE_DECLARE_NON_COPYABLE (Content)
};
} // namespace zelvo

#pragma once

#include "playback/Player.h"
#include "ui/Page.h"
#include "ui/PillButton.h"

namespace zelvo
{
class Navigator;

/** The current song's lyrics as the player holds them: synced lyrics
    highlight the line being sung and, with "Follow" on, keep it in the
    middle of the view; a click on a synced line plays from it. "Search
    online" asks the lyrics service by hand. */
class LyricsPage : public Page,
                   private juce::ChangeListener,
                   private Player::Listener,
                   private juce::Timer
{
public:
    static constexpr int lineHeight = 46;
    static constexpr int firstLineY = 200;

    LyricsPage (Player& player, Navigator& navigator);
    ~LyricsPage() override;

    /** The lines of the lyrics, one below the other, the current one highlighted. */
    class Lines : public juce::Component
    {
    public:
        explicit Lines (Player& player);

        /** The line being sung, -1 for none. */
        int currentLine() const noexcept { return current; }
        void setCurrentLine (int index);

        /** The line at a y of this component, -1 where there is none. */
        int lineAtY (int y) const;

        /** (max(line count, 1) x 46 + 400) pixels. */
        int preferredHeight() const;

        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseMove (const juce::MouseEvent& e) override;

    private:
        Player& player;
        int current = -1;

        JUCE_DECLARE_NON_COPYABLE (Lines)
    };

    void refresh() override;

    /** One step of the 20 ms timer: finds the line being sung and, with
        "Follow" on, scrolls it into the middle. */
    void tick();

    /** The subtitle: the song, its artist and where the lyrics came from. */
    juce::String subtitle() const;
    /** The message shown instead of lines; empty when there are lines. */
    juce::String emptyMessage() const;

    Lines& lines() noexcept { return content; }
    juce::Viewport& viewport() noexcept { return view; }
    PillButton& searchButton() noexcept { return search; }
    juce::ToggleButton& followToggle() noexcept { return follow; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void songChanged (const Song& song, bool autoplay) override;
    void songCleared() override;
    void lyricsChanged() override;
    void libraryChanged() override;
    void timerCallback() override;
    void followPage();

    Player& player;
    Navigator& navigator;
    juce::Viewport view;
    Lines content;
    PillButton search;
    juce::ToggleButton follow { "Follow" };
    int lastIndex = -2;
    juce::int64 shownSong = 0;
    juce::String shownSubtitle;

    JUCE_DECLARE_NON_COPYABLE (LyricsPage)
};
} // namespace zelvo

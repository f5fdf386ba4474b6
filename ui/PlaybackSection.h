#pragma once

#include "ui/SettingsSection.h"

namespace zelvo
{
class Player;

/** "Playback and analysis": keylock, how one song leads into the next
    (gapless, crossfade, smart transitions), the background analysis with how
    far it has come, and the online lookups of lyrics and covers. */
class PlaybackSection : public SettingsSection
{
public:
    explicit PlaybackSection (Player& player);

    /** Re-reads the toggles that follow settings. */
    void refresh() override;

    /** Re-reads keylock, which the player changes by itself. */
    void refreshPlayerState();

    void setAnalysisLine (const juce::String& line);
    const juce::String& analysisLine() const noexcept { return analysisText; }

    juce::ToggleButton& getKeylockToggle() noexcept { return keylock; }
    juce::ToggleButton& getAnalysisToggle() noexcept { return analysis; }
    juce::ToggleButton& getLyricsToggle() noexcept { return lyrics; }
    juce::ToggleButton& getCoversToggle() noexcept { return covers; }
    juce::ToggleButton& getGaplessToggle() noexcept { return gapless; }
    juce::ToggleButton& getCrossfadeToggle() noexcept { return crossfade; }
    juce::ToggleButton& getSmartToggle() noexcept { return smart; }
    juce::Slider& getCrossfadeSlider() noexcept { return crossfadeSeconds; }

protected:
    int layOutBody (juce::Rectangle<int> column) override;
    void paintBody (juce::Graphics& g) override;

private:
    void transitionsChanged();

    Player& player;
    Settings& settings;
    juce::ToggleButton keylock, gapless, crossfade, smart, analysis, lyrics, covers;
    juce::Slider crossfadeSeconds { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::String analysisText;
    juce::Rectangle<int> analysisArea;
};
} // namespace zelvo

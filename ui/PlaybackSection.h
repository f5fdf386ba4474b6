#pragma once

#include "ui/SettingsSection.h"

namespace zelvo
{
class Player;

/** "Playback and analysis": keylock, how one song leads into the next
    (gapless, crossfade, smart transitions), volume levelling (mode,
    reference, pre-amp, gain tags, peak protection), the background analysis with how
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
    juce::ComboBox& getLevellingBox() noexcept { return levellingMode; }
    juce::Slider& getReferenceSlider() noexcept { return reference; }
    juce::Slider& getPreampSlider() noexcept { return preamp; }
    juce::ToggleButton& getPreferTagsToggle() noexcept { return preferTags; }
    juce::ToggleButton& getPeakProtectionToggle() noexcept { return peakProtection; }

protected:
    int layOutBody (juce::Rectangle<int> column) override;
    void paintBody (juce::Graphics& g) override;

private:
    void transitionsChanged();
    void levellingChanged();
    void addLevellingSlider (juce::Slider& slider, double low, double high, const juce::String& suffix,
                             const juce::String& tooltip);

    Player& player;
    Settings& settings;
    juce::ToggleButton keylock, gapless, crossfade, smart, analysis, lyrics, covers;
    juce::Slider crossfadeSeconds { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Label levellingLabel { {}, "Volume levelling" };
    juce::ComboBox levellingMode;
    juce::Label referenceLabel { {}, "Reference" }, preampLabel { {}, "Pre-amp" };
    juce::Slider reference { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Slider preamp { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::ToggleButton preferTags, peakProtection;
    juce::String analysisText;
    juce::Rectangle<int> analysisArea;
};
} // namespace zelvo

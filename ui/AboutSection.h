#pragma once

#include "core/LivenessFlag.h"
#include "ui/PillButton.h"
#include "ui/Icons.h"
#include "ui/SettingsSection.h"

namespace zelvo
{
class Player;

/** "About": ZELVO's version, what it is built with, the library's figures
    and where its data lives, with a button that opens that folder. */
class AboutSection : public SettingsSection
{
public:
    explicit AboutSection (Player& player);

    void setText (const juce::String& text);
    const juce::String& getText() const noexcept { return text; }

    /** The first line: the name and the version. */
    static juce::String headline();

    PillButton& getDataFolderButton() noexcept { return dataFolder; }

protected:
    int layOutBody (juce::Rectangle<int> column) override;
    void paintBody (juce::Graphics& g) override;

private:
    Player& player;
    PillButton dataFolder { "Open data folder", Icons::folder };
    juce::String text;
    juce::Rectangle<int> headlineArea, textArea;
    LivenessFlag alive;
};
} // namespace zelvo

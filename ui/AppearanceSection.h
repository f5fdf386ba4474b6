#pragma once

#include "ui/SettingsSection.h"

namespace zelvo
{
/** "Appearance": the colour theme, dark, light or the system's. */
class AppearanceSection : public SettingsSection
{
public:
    explicit AppearanceSection (Settings& settings);

    void refresh() override;

    juce::ComboBox& getThemeBox() noexcept { return theme; }

protected:
    int layOutBody (juce::Rectangle<int> column) override;

private:
    Settings& settings;
    juce::ComboBox theme;
};
} // namespace zelvo

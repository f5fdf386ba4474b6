#pragma once

#include "ui/SettingsSection.h"

namespace zelvo
{
/** "Window": closing to the tray, and the mini player above other windows. */
class WindowSection : public SettingsSection
{
public:
    explicit WindowSection (Settings& settings);

    void refresh() override;

    juce::ToggleButton& getHideOnCloseToggle() noexcept { return hideOnClose; }
    juce::ToggleButton& getMiniOnTopToggle() noexcept { return miniOnTop; }

protected:
    int layOutBody (juce::Rectangle<int> column) override;

private:
    Settings& settings;
    juce::ToggleButton hideOnClose, miniOnTop;
};
} // namespace zelvo

/*
 * Two toggles for window behaviour, each writing its boolean setting when clicked; refresh() sets
 * them from the stored settings.
 */
#include "ui/WindowSection.h"

namespace zelvo
{
WindowSection::WindowSection (Settings& settingsToUse) : SettingsSection ("Window", {}), settings (settingsToUse)
{
    addToggle (hideOnClose, "Closing the window keeps ZELVO playing in the system tray",
               [this] (bool on) { setBooleanSetting (settings, settingKeys::windowHideOnClose, on); });
    addToggle (miniOnTop, "Keep the mini player on top of other windows",
               [this] (bool on) { setBooleanSetting (settings, settingKeys::miniAlwaysOnTop, on); });
}

void WindowSection::refresh()
{
    // dontSendNotification keeps refresh from firing the toggle callbacks and writing the same
    // values back.
    hideOnClose.setToggleState (settings.getBool (settingKeys::windowHideOnClose), juce::dontSendNotification);
    miniOnTop.setToggleState (settings.getBool (settingKeys::miniAlwaysOnTop), juce::dontSendNotification);
}

int WindowSection::layOutBody (juce::Rectangle<int> area)
{
    auto flex = column();
    flex.items.add (item (hideOnClose, area.getWidth(), rowHeight));
    flex.items.add (item (miniOnTop, area.getWidth(), rowHeight, 8));
    return layOutColumn (flex, area);
}
} // namespace zelvo

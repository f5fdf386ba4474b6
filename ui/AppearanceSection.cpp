/*
 * A settings section with one combo box that maps the stored theme setting to a combo id and back.
 */
#include "ui/AppearanceSection.h"

namespace zelvo
{
namespace
{
constexpr int themeBoxWidth = 220;

// Ids 2 and 3 give light and system; any other id gives dark.
juce::String themeSettingFor (int comboId)
{
    return comboId == 2 ? "light" : comboId == 3 ? "system" : "dark";
}

int comboIdFor (const juce::String& setting)
{
    // Any setting other than light or system selects id 1, Dark.
    return setting == "light" ? 2 : setting == "system" ? 3 : 1;
}
} // namespace

AppearanceSection::AppearanceSection (Settings& settingsToUse) : SettingsSection ("Appearance", {}), settings (settingsToUse)
{
    theme.addItem ("Dark", 1);
    theme.addItem ("Light", 2);
    theme.addItem ("Same as system", 3);
    theme.setTooltip ("Colours of the windows");
    theme.onChange = [this] {
        // Id 0 means nothing is selected, which would otherwise be stored as dark.
        if (const auto id = theme.getSelectedId(); id != 0)
            settings.set (settingKeys::uiTheme, themeSettingFor (id));
    };
    addAndMakeVisible (theme);
}

void AppearanceSection::refresh()
{
    // dontSendNotification stops onChange from writing the loaded value straight back.
    theme.setSelectedId (comboIdFor (settings.get (settingKeys::uiTheme)), juce::dontSendNotification);
}

int AppearanceSection::layOutBody (juce::Rectangle<int> area)
{
    auto flex = column();
    flex.items.add (item (theme, themeBoxWidth, rowHeight));
    return layOutColumn (flex, area);
}
} // namespace zelvo

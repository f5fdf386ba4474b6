#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Whether the "ui.theme" setting means the dark palette: "dark" always,
    "system" when the desktop prefers dark, anything else never. */
bool themeSettingIsDark (const juce::String& setting, bool systemPrefersDark);
} // namespace zelvo

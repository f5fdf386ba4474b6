/*
 * Decides from the theme setting whether the dark palette applies.
 */
#include "ui/ThemeChoice.h"

namespace zelvo
{
bool themeSettingIsDark (const juce::String& setting, bool systemPrefersDark)
{
    return setting == "dark" || (setting == "system" && systemPrefersDark);
}
} // namespace zelvo

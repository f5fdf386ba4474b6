#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The per-user folder that holds everything ZELVO writes for itself.
    ZELVO_DATA_DIR wins when set and not empty; otherwise $XDG_DATA_HOME/ZELVO,
    or ~/.local/share/ZELVO. The folder is created (mode 0700, with missing
    parents) on every call, so callers may write into it at once. */
juce::File dataFolder();

/** library.db inside the data folder; the data folder exists on return. */
juce::File databaseFile();

/** zelvo.log inside the data folder; the data folder exists on return. */
juce::File logFile();

/** The "artwork" folder inside the data folder; both folders exist on return. */
juce::File artworkFolder();

/** The "backups" folder inside the data folder, where the daily copies of
    the library database go; both folders exist (mode 0700) on return. */
juce::File backupsFolder();
} // namespace zelvo

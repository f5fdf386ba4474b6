#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Counters of the library scanner's current or last scan. */
struct ScanProgress
{
    int found = 0;      // supported, not excluded files met so far
    int processed = 0;  // of those, the ones handled
    int added = 0;      // new rows
    int updated = 0;    // changed files rewritten
    int removed = 0;    // rows deleted
    int moved = 0;      // songs whose files moved, kept with their ids
    int notStored = 0;  // changes found (new, changed or gone files) that the database did not take
    int unreadable = 0; // files whose tags could not be read
    int badNames = 0;   // files and folders passed over: names not valid UTF-8
    juce::StringArray awayFolders; // folders that could not be read: their songs were kept
    double longestWriteLockMs = 0.0; // the longest transaction of the scan
    juce::String currentFolder; // the library folder being walked
};
} // namespace zelvo

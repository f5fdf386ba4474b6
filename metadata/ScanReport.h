#pragma once

#include "metadata/ScanProgress.h"

#include <vector>

namespace zelvo
{
/** What one commit of the library scanner changed, for the library on the
    message thread to take over row by row instead of reloading everything. */
struct ScanReport
{
    bool finished = false;                 // false after an intermediate batch
    bool wholeLibrary = true;              // false for a scan of changed folders only
    std::vector<juce::int64> written;      // rows added or rewritten in this commit
    std::vector<juce::int64> removed;      // rows deleted in this commit
    ScanProgress progress;                 // the counters as they stood at the commit
};
} // namespace zelvo

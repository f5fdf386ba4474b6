/*
 * Deduplicates scan targets. They are sorted by path bytes so that a folder comes before what lies
 * below it, then exact repeats are merged and any target under an earlier recursive one is
 * dropped.
 */
#include "metadata/ScanTarget.h"

#include <algorithm>

namespace zelvo
{
bool isInOrBelow (const juce::String& path, const juce::String& folder)
{
    if (path == folder)
        return true;
    // The added slash keeps "/music/ab" from counting as below "/music/a".
    const auto prefix = folder.endsWithChar ('/') ? folder : folder + "/";
    return path.startsWith (prefix);
}

std::vector<ScanTarget> mergedTargets (std::vector<ScanTarget> targets)
{
    // Byte order puts every folder before what lies below it.
    std::sort (targets.begin(), targets.end(), [] (const ScanTarget& a, const ScanTarget& b)
    {
        // toStdString compares UTF-8 bytes, so the order does not depend on locale.
        return a.folder.toStdString() < b.folder.toStdString();
    });

    std::vector<ScanTarget> merged;
    for (auto& target : targets)
    {
        if (! merged.empty() && merged.back().folder == target.folder)
        {
            // After the sort, repeats of a folder are adjacent.
            merged.back().recursive = merged.back().recursive || target.recursive;
            continue;
        }

        // All earlier entries are checked, not just the last one, because siblings can sort
        // between a folder and its children: "/a b" falls between "/a" and "/a/c".
        const bool covered = std::any_of (merged.begin(), merged.end(), [&] (const ScanTarget& earlier)
        {
            return earlier.recursive && isInOrBelow (target.folder, earlier.folder);
        });
        if (! covered)
            merged.push_back (std::move (target));
    }
    return merged;
}
} // namespace zelvo

#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvo
{
/** A folder under a library folder that a scan looks at instead of the whole
    library: its files, and with `recursive` everything below it. */
struct ScanTarget
{
    juce::String folder;
    bool recursive = false;

    bool operator== (const ScanTarget& other) const
    {
        return folder == other.folder && recursive == other.recursive;
    }
};

/** The targets without repeats: a folder asked for twice is looked at once
    (recursively if either asked so), and nothing below a recursive target
    is looked at a second time. Sorted by path. */
std::vector<ScanTarget> mergedTargets (std::vector<ScanTarget> targets);

/** True when `path` is `folder` itself or lies below it. */
bool isInOrBelow (const juce::String& path, const juce::String& folder);
} // namespace zelvo

/*
 * Counts this process's descriptors on a file by following each link in /proc/self/fd, so it needs
 * Linux's /proc mounted.
 */
#include "support/OpenFiles.h"

namespace zelvo::test
{
int openDescriptorsFor (const juce::File& file)
{
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/fd"), false, "*",
                                                           juce::File::findFiles | juce::File::ignoreHiddenFiles))
        if (entry.getFile().getLinkedTarget() == file)
            ++count;
    return count;
}
} // namespace zelvo::test

/*
 * Reads the modification time through stat, whose nanosecond field keeps edits within one second
 * apart, and cuts it to whole milliseconds.
 */
#include "metadata/FileTimes.h"

#include <sys/stat.h>

namespace zelvo
{
juce::int64 modificationTimeMs (const juce::File& file)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;
    return (juce::int64) info.st_mtim.tv_sec * 1000 + (juce::int64) info.st_mtim.tv_nsec / 1000000;
}
} // namespace zelvo

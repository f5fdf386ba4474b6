#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The file's modification time in milliseconds since 1970, to the
    millisecond (the framework's own file times stop at whole seconds here, so
    an edit within the same second as a scan would go unnoticed); 0 when the
    file cannot be looked at. Every stored `file_mtime` and every comparison
    with one goes through this. */
juce::int64 modificationTimeMs (const juce::File& file);
} // namespace zelvo

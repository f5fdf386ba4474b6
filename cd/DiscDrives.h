#pragma once

#include "cd/DiscSource.h"
#include <juce_core/juce_core.h>
#include <memory>

namespace zelvo
{
/** Where discs come from: the optical drives, or the virtual disc that
    ZELVO_VIRTUAL_CD names (a folder of audio files) in their place. */
namespace discDrives
{
/** The name the virtual disc's drive is listed under. */
inline const char* const virtualDriveName = "Virtual";

/** The folder ZELVO_VIRTUAL_CD names when it is an existing folder; else none. */
juce::File virtualDiscFolder();
/** "Virtual" alone for the virtual disc, else the optical drives' device paths. */
juce::StringArray list();
bool anyAvailable();
/** Whether the drive has a disc in it; the virtual disc always has. */
bool hasDisc (const juce::String& drive);
/** The disc in the drive (or the virtual disc). */
std::shared_ptr<DiscSource> open (const juce::String& drive);
} // namespace discDrives
} // namespace zelvo

#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvo
{
/** The ordered schema scripts: script n upgrades version n-1 to version n.
    Each runs once per database, guarded by PRAGMA user_version, in a
    transaction of its own with foreign keys off, so that a script may build
    a table anew and drop the old one without the cascades taking the rows
    that refer to it; every key is checked before the step commits. */
const std::vector<juce::String>& schemaMigrationScripts();
} // namespace zelvo

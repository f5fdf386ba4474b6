#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvo
{
/** The ordered schema scripts: script n upgrades version n-1 to version n.
    Each runs once per database, guarded by PRAGMA user_version. */
const std::vector<juce::String>& schemaMigrationScripts();
} // namespace zelvo

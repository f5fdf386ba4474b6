#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
/** What a start asks to be told instead of starting the program: the usage
    for -h or --help, the version for -V or --version, whichever comes first.
    Nothing when the arguments are only music to open; arguments after "--"
    are music whatever their names. */
std::optional<juce::String> informationRequested (const juce::StringArray& arguments);
} // namespace zelvo

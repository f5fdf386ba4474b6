#pragma once

#include <juce_core/juce_core.h>

namespace zelvo::test
{
/** How many of this process's file descriptors are open on the file. */
int openDescriptorsFor (const juce::File& file);
} // namespace zelvo::test

#pragma once

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <juce_core/juce_core.h>

namespace zelvo::test
{
/** An xdg-open of our own, put first on the PATH (for as long as the
    environment lasts), that notes its argument in the returned file and
    exits with the status. */
juce::File installFakeXdgOpen (TempFolder& temp, ScopedEnvironment& environment, int status);
} // namespace zelvo::test

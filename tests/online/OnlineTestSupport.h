#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace zelvo::test
{
/** A small PNG image's bytes, for stand-in servers that serve covers. */
std::string pngBytes (int width = 8, int height = 8);

/** Milliseconds since an earlier getMillisecondCounterHiRes() reading. */
double msSince (double start);
} // namespace zelvo::test

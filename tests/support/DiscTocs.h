#pragma once

#include "cd/DiscToc.h"

namespace zelvo::test
{
/** A disc of three audio tracks of 200 s each, as a drive reports it. */
DiscToc threeTrackToc();
} // namespace zelvo::test

#pragma once

#include "analysis/GatingHistogram.h"

namespace zelvo
{
/** What one measurement of a song's loudness found. */
struct SongLoudness
{
    double integrated = 0.0;  // LUFS
    double range = 0.0;       // LU
    double truePeak = 0.0;    // dBTP
    GatingHistogram histogram;
};
} // namespace zelvo

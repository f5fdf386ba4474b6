/*
 * Builds a fixed table with entries at 0, 15000 and 30000 and lead-out 45000: 15000 CD frames
 * each, which is 200 s at 75 frames a second.
 */
#include "support/DiscTocs.h"

namespace zelvo::test
{
DiscToc threeTrackToc()
{
    DiscToc toc;
    toc.firstTrack = 1;
    toc.lastTrack = 3;
    toc.tracks = { { 1, 0, true }, { 2, 15000, true }, { 3, 30000, true } };
    toc.leadOut = 45000;
    return toc;
}
} // namespace zelvo::test

/*
 * Copies decoded interleaved float frames into a reader's separate destination channels, or zeroes
 * them; both functions return at once on a null channel array or a non-positive frame count, and
 * skip null channel pointers.
 */
#include "decode/ReaderChannels.h"

#include <algorithm>
#include <cstring>

namespace zelvo
{
void writeInterleavedFrames (int* const* destChannels, int numDestChannels, int destOffset,
                             const float* interleaved, int sourceChannels, int numFrames)
{
    if (destChannels == nullptr || numFrames <= 0 || sourceChannels <= 0)
        return;

    for (int k = 0; k < numDestChannels; ++k)
    {
        auto* dest = reinterpret_cast<float*> (destChannels[k]);
        if (dest == nullptr)
            continue;

        dest += destOffset;
        // With a stereo source and four destinations, channels 2 and 3 both take source channel 1.
        const int source = std::min (k, sourceChannels - 1);

        // Mono frames already lie contiguous, so one block copy replaces the strided loop.
        if (sourceChannels == 1)
        {
            std::memcpy (dest, interleaved, sizeof (float) * (size_t) numFrames);
            continue;
        }

        const float* in = interleaved + source;
        for (int i = 0; i < numFrames; ++i, in += sourceChannels)
            dest[i] = *in;
    }
}

void clearFrames (int* const* destChannels, int numDestChannels, int destOffset, int numFrames)
{
    if (destChannels == nullptr || numFrames <= 0)
        return;

    for (int k = 0; k < numDestChannels; ++k)
        if (auto* dest = destChannels[k])
            std::memset (dest + destOffset, 0, sizeof (float) * (size_t) numFrames);
}
} // namespace zelvo

/*
 * Reads at most 2 x 64 KB plus 8 x 4 KB of the file into one buffer, hashes it with SHA-256 and
 * puts the size in front.
 */
#include "metadata/AudioKey.h"

#include <juce_cryptography/juce_cryptography.h>

namespace zelvo
{
namespace
{
// Tags sit at either end of a file, and can be long; the middle slices tell
// apart recordings that share their head and tail (silence, the same tags).
constexpr juce::int64 endSliceBytes = 64 * 1024;
constexpr juce::int64 middleSliceBytes = 4 * 1024;
constexpr int middleSlices = 8;

// True only when every byte asked for was copied; a zero-length slice counts as read.
bool readSlice (juce::FileInputStream& in, juce::int64 start, juce::int64 length, juce::MemoryOutputStream& out)
{
    if (length <= 0)
        return true;
    if (! in.setPosition (start))
        return false;
    return out.writeFromInputStream (in, length) == length;
}
} // namespace

juce::String audioKeyOf (const juce::File& file, juce::int64 expectedSize)
{
    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() != expectedSize || expectedSize < 0)
        return {};

    const auto size = expectedSize;
    juce::MemoryOutputStream slices;
    bool complete = true;

    // A file of up to 163,840 bytes, the total of all the slices, is hashed whole.
    if (size <= 2 * endSliceBytes + middleSlices * middleSliceBytes)
    {
        complete = readSlice (in, 0, size, slices);
    }
    else
    {
        complete = readSlice (in, 0, endSliceBytes, slices);
        const auto middle = size - 2 * endSliceBytes;
        for (int i = 0; complete && i < middleSlices; ++i)
        {
            // Spreads the slices evenly between the two end slices. For 1,000,000 bytes the middle
            // is 868,928, and the first slice starts at 65,536 + 864,832 / 9 = 161,628.
            const auto start = endSliceBytes + (middle - middleSliceBytes) * (i + 1) / (middleSlices + 1);
            complete = readSlice (in, start, middleSliceBytes, slices);
        }
        complete = complete && readSlice (in, size - endSliceBytes, endSliceBytes, slices);
    }

    if (! complete)
        return {};

    return juce::String (size) + ":" + juce::SHA256 (slices.getData(), slices.getDataSize()).toHexString();
}
} // namespace zelvo

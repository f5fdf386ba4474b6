#include "metadata/ApeHeader.h"

#include "metadata/Id3v2Prefix.h"

#include <cstring>

namespace zelvo
{
namespace
{
juce::uint32 littleEndian32 (const juce::uint8* p)
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
}

int littleEndian16 (const juce::uint8* p) { return p[0] | (p[1] << 8); }

constexpr int newLayoutVersion = 3980;       // a descriptor in front of the header
constexpr int hasSeekElements = 16;          // old layout: the seek table's length is stated
constexpr int hasPeakLevel = 4;              // old layout: a peak level comes first
} // namespace

bool ApeHeader::fitsTheFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return true;
    const auto size = (juce::uint64) in.getTotalLength();

    const auto start = Id3v2Prefix::length (in);

    juce::uint8 h[64] {};
    if (! in.setPosition (start) || in.read (h, sizeof (h)) < 40 || std::memcmp (h, "MAC ", 4) != 0)
        return true;

    const int version = littleEndian16 (h + 4);
    juce::uint64 seekTableBytes = 0, frames = 0;
    if (version >= newLayoutVersion)
    {
        const auto descriptorBytes = littleEndian32 (h + 8);
        seekTableBytes = littleEndian32 (h + 16);
        // The header follows the descriptor; its count of frames is 12 bytes in.
        juce::uint8 count[4] {};
        if (descriptorBytes > size || ! in.setPosition (start + (juce::int64) descriptorBytes + 12) || in.read (count, 4) != 4)
            return false;
        frames = littleEndian32 (count);
    }
    else
    {
        const int flags = littleEndian16 (h + 8);
        frames = littleEndian32 (h + 24);
        const int stated = 32 + ((flags & hasPeakLevel) != 0 ? 4 : 0);
        seekTableBytes = (flags & hasSeekElements) != 0 ? (juce::uint64) littleEndian32 (h + stated) * 4 : frames * 4;
    }
    return frames > 0 && seekTableBytes <= size && frames * 4 <= size;
}
} // namespace zelvo

#include "metadata/Id3v2Prefix.h"

#include <cstring>

namespace zelvo
{
juce::int64 Id3v2Prefix::length (juce::InputStream& in)
{
    juce::uint8 head[10] {};
    if (! in.setPosition (0) || in.read (head, 10) != 10 || std::memcmp (head, "ID3", 3) != 0)
        return 0;
    // The size is "synchsafe": seven bits a byte.
    const juce::int64 body = ((head[6] & 0x7f) << 21) | ((head[7] & 0x7f) << 14) | ((head[8] & 0x7f) << 7) | (head[9] & 0x7f);
    const bool footer = (head[5] & 0x10) != 0;
    return 10 + body + (footer ? 10 : 0);
}
} // namespace zelvo

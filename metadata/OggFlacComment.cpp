#include "metadata/OggFlacComment.h"

#include "metadata/OggCodec.h"

#include <cstring>

namespace zelvo
{
namespace
{
constexpr int pageHead = 27;
constexpr int longestPageHead = pageHead + 255;

// Reads the page header at `offset` into `head`; the page's whole size, or 0
// when there is no page there.
int readPageHead (juce::InputStream& in, juce::int64 offset, juce::uint8 (&head)[longestPageHead + 1])
{
    std::memset (head, 0, sizeof (head));
    if (! in.setPosition (offset))
        return 0;
    const int got = in.read (head, (int) sizeof (head));
    if (got < pageHead || std::memcmp (head, "OggS", 4) != 0 || got < pageHead + head[26] + 1)
        return 0;
    int size = pageHead + head[26];
    for (int i = 0; i < head[26]; ++i)
        size += head[pageHead + i];
    return size;
}
} // namespace

bool OggFlacComment::endsTheHeaders (const juce::File& file)
{
    if (OggCodec::of (file) != OggCodec::Kind::flac)
        return false;

    // The first page holds the first packet alone, so the comment's block
    // header is the first byte of the second page's data.
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return true;
    juce::uint8 head[longestPageHead + 1];
    const int first = readPageHead (in, 0, head);
    if (first == 0 || readPageHead (in, first, head) == 0)
        return true;
    return (head[pageHead + head[26]] & 0x80) != 0;
}
} // namespace zelvo

/*
 * Identifies an Ogg stream's codec from the signature at the start of its first packet, reading
 * the first page from a TagLib stream or from a file.
 */
#include "metadata/OggCodec.h"

#include <cstring>

namespace zelvo
{
namespace
{
constexpr size_t pageHead = 27;
// Room for the 27-byte header, the longest segment table of 255 entries and 16 packet bytes, more
// than the longest signature needs.
constexpr size_t enough = pageHead + 255 + 16;

bool startsWith (const juce::uint8* packet, size_t available, const char* signature, size_t length)
{
    return available >= length && std::memcmp (packet, signature, length) == 0;
}
} // namespace

OggCodec::Kind OggCodec::ofFirstPage (const juce::uint8* bytes, size_t size)
{
    if (size < pageHead + 1 || std::memcmp (bytes, "OggS", 4) != 0)
        return Kind::unknown;
    // Byte 26 counts the segment table's entries, which follow the header; with one entry the
    // packet starts at byte 28.
    const size_t packetStart = pageHead + bytes[26];
    if (packetStart >= size)
        return Kind::unknown;

    const auto* packet = bytes + packetStart;
    const auto available = size - packetStart;
    if (startsWith (packet, available, "\x01vorbis", 7))
        return Kind::vorbis;
    if (startsWith (packet, available, "\x7f" "FLAC", 5))
        return Kind::flac;
    if (startsWith (packet, available, "OpusHead", 8))
        return Kind::opus;
    if (startsWith (packet, available, "Speex   ", 8))
        return Kind::speex;
    return Kind::unknown;
}

OggCodec::Kind OggCodec::of (TagLib::IOStream& stream)
{
    stream.seek (0);
    const auto page = stream.readBlock (enough);
    stream.seek (0);
    return ofFirstPage (reinterpret_cast<const juce::uint8*> (page.data()), page.size());
}

OggCodec::Kind OggCodec::of (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return Kind::unknown;
    juce::uint8 page[enough] = {};
    const auto got = in.read (page, (int) sizeof (page));
    // A read that returns nothing or fails counts as unknown.
    return got > 0 ? ofFirstPage (page, (size_t) got) : Kind::unknown;
}
} // namespace zelvo

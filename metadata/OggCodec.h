#pragma once

#include <juce_core/juce_core.h>

#include <tiostream.h>

namespace zelvo
{
/** What an Ogg file holds, judged by the first packet of its first page: the
    extension (.ogg, .oga) says nothing about it. */
class OggCodec
{
public:
    enum class Kind { unknown, vorbis, flac, opus, speex };

    /** Reads the first page; leaves the stream at its start. */
    static Kind of (TagLib::IOStream& stream);
    static Kind of (const juce::File& file);

    /** Kind from the start of the first page's bytes (at least 27 + its segment table). */
    static Kind ofFirstPage (const juce::uint8* bytes, size_t size);
};
} // namespace zelvo

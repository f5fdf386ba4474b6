#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace TagLib
{
class File;
}

namespace zelvo
{
/** One list of embedded pictures over every tag format the library reads:
    ID3v2 APIC frames (MP3, raw AAC, WAV, AIFF), FLAC picture blocks, Xiph
    METADATA_BLOCK_PICTURE comments (Ogg), MP4 "covr" items and ASF
    WM/Picture attributes (WMA). Entries carry their picture type as text
    ("Front Cover", "Back Cover", ...). MP4 stores no type, so every MP4 image
    reads as "Front Cover" with the MIME type of its image format. */
class FilePictures
{
public:
    struct Entry
    {
        juce::MemoryBlock data;
        juce::String mimeType;
        juce::String description;
        juce::String pictureType;
    };

    static const char* const frontCover;

    /** No cover needs more bytes than this; a larger "picture" is damage or
        something else stored as one, and is passed over rather than copied. */
    static constexpr size_t largestPicture = (size_t) 16 << 20;

    /** The file's pictures in stored order, without those above largestPicture. */
    static std::vector<Entry> read (TagLib::File& file);

    /** How many pictures read() would give, without copying their data. */
    static int count (TagLib::File& file);

    /** Replaces all of the file's pictures with `pictures` in memory; the
        caller saves. False when the file's format cannot hold pictures.
        Order is kept, except that TagLib saves the first of several WMA
        pictures in the header object it reads last. */
    static bool replace (TagLib::File& file, const std::vector<Entry>& pictures);

    /** The text of an ID3v2/FLAC/ASF picture type code, and back; unknown
        texts give 0 ("Other"), unknown codes "Other". */
    static juce::String typeName (int code);
    static int typeCode (const juce::String& name);
};
} // namespace zelvo

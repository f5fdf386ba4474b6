#include "metadata/AsfTagCheck.h"

#include <cstring>

namespace zelvo
{
namespace
{
using Guid = unsigned char[16];
const Guid headerGuid = { 0x30, 0x26, 0xb2, 0x75, 0x8e, 0x66, 0xcf, 0x11, 0xa6, 0xd9, 0x00, 0xaa, 0x00, 0x62, 0xce, 0x6c };
const Guid contentDescriptionGuid = { 0x33, 0x26, 0xb2, 0x75, 0x8e, 0x66, 0xcf, 0x11, 0xa6, 0xd9, 0x00, 0xaa, 0x00, 0x62, 0xce, 0x6c };
const Guid extendedContentGuid = { 0x40, 0xa4, 0xd0, 0xd2, 0x07, 0xe3, 0xd2, 0x11, 0x97, 0xf0, 0x00, 0xa0, 0xc9, 0x5e, 0xa8, 0x50 };
const Guid headerExtensionGuid = { 0xb5, 0x03, 0xbf, 0x5f, 0x2e, 0xa9, 0xcf, 0x11, 0x8e, 0xe3, 0x00, 0xc0, 0x0c, 0x20, 0x53, 0x65 };
const Guid metadataGuid = { 0xea, 0xcb, 0xf8, 0xc5, 0xaf, 0x5b, 0x77, 0x48, 0x84, 0x67, 0xaa, 0x8c, 0x44, 0xfa, 0x4c, 0xca };
const Guid metadataLibraryGuid = { 0x94, 0x1c, 0x23, 0x44, 0x98, 0x94, 0xd1, 0x49, 0xa1, 0x41, 0x1d, 0x13, 0x4e, 0x45, 0x70, 0x54 };

// Where TagLib's reading stands in the file, moved exactly as its file stream
// moves: a read near the end takes what is left, and a number read short is 0.
class Walk
{
public:
    explicit Walk (const juce::File& file) : in (file), length (in.openedOk() ? in.getTotalLength() : 0) {}

    bool atEnd() const { return position >= length; }

    void skip (juce::uint64 bytes)
    {
        const auto left = (juce::uint64) (atEnd() ? 0 : length - position);
        position += (juce::int64) std::min (bytes, left);
    }

    void seekForward (juce::int64 bytes) { position += bytes; }

    juce::uint64 number (int bytes)
    {
        unsigned char data[8] = {};
        if (! read (data, bytes))
            return 0;
        juce::uint64 value = 0;
        for (int i = bytes; --i >= 0;)
            value = (value << 8) | data[i];
        return value;
    }

    // Reads the next 16 bytes; false when fewer are left.
    bool guid (Guid& out)
    {
        return read (out, sizeof (Guid));
    }

    juce::int64 fileLength() const { return length; }

private:
    bool read (unsigned char* out, int bytes)
    {
        if (atEnd() || length - position < bytes)
        {
            skip ((juce::uint64) bytes);
            return false;
        }
        in.setPosition (position);
        const bool got = in.read (out, bytes) == bytes;
        position += bytes;
        return got;
    }

    juce::FileInputStream in;
    const juce::int64 length;
    juce::int64 position = 0;
};

bool same (const Guid& a, const Guid& b)
{
    return std::memcmp (a, b, sizeof (Guid)) == 0;
}

// An object TagLib keeps as raw bytes, which it reads only when the stated
// size fits in the file.
void skipObject (Walk& walk, juce::uint64 size)
{
    const auto size32 = (juce::uint32) size;
    if (size32 > 24 && size32 <= (juce::uint64) walk.fileLength())
        walk.skip (size32 - 24);
}

// One counted attribute list: kind 0 is the extended content description,
// 1 the metadata object and 2 the metadata library.
bool attributesWithinFile (Walk& walk, int kind)
{
    for (auto count = walk.number (2); count > 0; --count)
    {
        if (walk.atEnd())
            return false;

        juce::uint64 type = 0, size = 0;
        if (kind == 0)
        {
            walk.skip (walk.number (2));
            type = walk.number (2);
            size = walk.number (2);
        }
        else
        {
            walk.number (2);
            walk.number (2);
            const auto nameLength = walk.number (2);
            type = walk.number (2);
            size = walk.number (4);
            walk.skip (nameLength);
        }

        switch (type)
        {
            case 0: case 1: case 6: walk.skip (size); break; // text, bytes, GUID
            case 2: walk.number (kind == 0 ? 4 : 2); break;  // bool
            case 3: walk.number (4); break;
            case 4: walk.number (8); break;
            case 5: walk.number (2); break;
            default: break;
        }
    }
    return true;
}

bool headerExtensionWithinFile (Walk& walk)
{
    walk.seekForward (18);
    const auto dataSize = (juce::int64) walk.number (4);
    juce::uint64 consumed = 0; // wraps as TagLib's signed sum would
    while ((juce::int64) consumed < dataSize)
    {
        Guid guid;
        if (! walk.guid (guid))
            return true; // TagLib stops at the end of the file
        const auto size = walk.number (8);

        if (same (guid, metadataGuid) || same (guid, metadataLibraryGuid))
        {
            if (! attributesWithinFile (walk, same (guid, metadataGuid) ? 1 : 2))
                return false;
        }
        else
        {
            skipObject (walk, size);
        }
        consumed += size;
        if (walk.atEnd())
            return true;
    }
    return true;
}
} // namespace

bool AsfTagCheck::isSafeToOpen (const juce::File& file)
{
    // TagLib reads a file as ASF by its name, or by its content when the name
    // says nothing it knows or the type its name says does not read it (an
    // .ogg that holds no Ogg stream): whatever the name, ASF content is checked.
    Walk walk (file);
    Guid guid;
    if (! walk.guid (guid) || ! same (guid, headerGuid))
        return true;

    walk.number (8);
    const auto objects = (juce::int32) (juce::uint32) walk.number (4);
    walk.seekForward (2);

    for (juce::int32 i = 0; i < objects; ++i)
    {
        if (! walk.guid (guid))
            return true;
        const auto size = walk.number (8);

        if (same (guid, contentDescriptionGuid))
        {
            juce::uint64 lengths[5];
            for (auto& l : lengths)
                l = walk.number (2);
            for (auto l : lengths)
                walk.skip (l);
        }
        else if (same (guid, extendedContentGuid))
        {
            if (! attributesWithinFile (walk, 0))
                return false;
        }
        else if (same (guid, headerExtensionGuid))
        {
            if (! headerExtensionWithinFile (walk))
                return false;
        }
        else
        {
            skipObject (walk, size);
        }

        // Every read from here on comes back empty, and TagLib stops at the next object.
        if (walk.atEnd())
            return true;
    }
    return true;
}
} // namespace zelvo

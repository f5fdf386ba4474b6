/*
 * Checks that AsfTagCheck::isSafeToOpen refuses WMA files whose attribute lists claim more entries
 * than the file holds. It does so by cutting a cached WMA fixture at the object found through a
 * marker search and appending a forged count or a forged object. For each refused case, reading
 * and writing the tags must both fail and leave the file byte for byte as it was. The helpers
 * build the forged byte runs from little-endian integers and raw 16-byte markers.
 */
#include "AudioFixtures.h"

#include "metadata/AsfTagCheck.h"
#include "metadata/Tags.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Marker bytes that the test searches for verbatim in the fixture. Each object's offset is taken
// from the first place its 16 bytes occur.
const unsigned char extendedContentGuid[] = { 0x40, 0xa4, 0xd0, 0xd2, 0x07, 0xe3, 0xd2, 0x11,
                                              0x97, 0xf0, 0x00, 0xa0, 0xc9, 0x5e, 0xa8, 0x50 };
const unsigned char headerExtensionGuid[] = { 0xb5, 0x03, 0xbf, 0x5f, 0x2e, 0xa9, 0xcf, 0x11,
                                              0x8e, 0xe3, 0x00, 0xc0, 0x0c, 0x20, 0x53, 0x65 };
const unsigned char metadataLibraryGuid[] = { 0x94, 0x1c, 0x23, 0x44, 0x98, 0x94, 0xd1, 0x49,
                                              0xa1, 0x41, 0x1d, 0x13, 0x4e, 0x45, 0x70, 0x54 };

juce::MemoryBlock fixtureBytes()
{
    juce::MemoryBlock bytes;
    test::cachedFixture (test::standardRecipe (".wma")).loadFileAsData (bytes);
    return bytes;
}

// Returns the offset of the first occurrence of `guid`. A missing marker records a failure and
// returns 0, which the callers' ASSERT_GT then rejects.
size_t offsetOf (const juce::MemoryBlock& bytes, const unsigned char (&guid)[16])
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const std::string_view all (data, bytes.getSize());
    const auto found = all.find (std::string_view (reinterpret_cast<const char*> (guid), sizeof (guid)));
    EXPECT_NE (found, std::string_view::npos) << "the fixture has no such object";
    return found == std::string_view::npos ? 0 : found;
}

// The file's first `length` bytes, then `tail`.
juce::MemoryBlock cutAndAppend (const juce::MemoryBlock& bytes, size_t length, const juce::MemoryBlock& tail)
{
    // `length` must not exceed `bytes.getSize()`, because the prefix is copied straight from the
    // source data.
    juce::MemoryBlock result (bytes.getData(), length);
    result.append (tail.getData(), tail.getSize());
    return result;
}

// Writes the lowest byte first. For example, (0xffff, 2) gives ff ff, and (72, 8) gives 0x48
// followed by seven zero bytes.
juce::MemoryBlock littleEndian (juce::uint64 value, int bytes)
{
    juce::MemoryBlock block ((size_t) bytes);
    for (int i = 0; i < bytes; ++i)
        block[i] = (char) ((value >> (8 * i)) & 0xff);
    return block;
}

juce::MemoryBlock join (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;
    for (const auto& part : parts)
        all.append (part.getData(), part.getSize());
    return all;
}

juce::MemoryBlock guidBlock (const unsigned char (&guid)[16])
{
    return juce::MemoryBlock (guid, sizeof (guid));
}
} // namespace

// TagLib makes as many attributes as an ASF attribute list claims, reading
// the ones the file does not hold out of nothing: 65,535 of them cost it 64 MB
// and a fifth of a second per opening, from a file of a few kilobytes.
TEST (AsfTagCheck, RefusesAttributeListsThatClaimMoreThanTheFileHolds)
{
    const auto wma = fixtureBytes();
    const auto extended = offsetOf (wma, extendedContentGuid);
    const auto extension = offsetOf (wma, headerExtensionGuid);
    ASSERT_GT (extended, 0u);
    ASSERT_GT (extension, 0u);

    // A two-byte count of 65,535 entries with no entry data after it.
    const auto allClaimed = littleEndian (0xffff, 2);
    // A forged outer object: marker (16), size (8), 18 zero bytes and a 4-byte length, which is 46
    // bytes of its own. The inner object is marker (16), size (8) and count (2), which is 26
    // bytes. So the outer size is 46 + 26 = 72, and both lengths of 26 cover exactly the inner
    // object.
    const auto libraryAtTheEnd = join ({ guidBlock (headerExtensionGuid), littleEndian (46 + 26, 8),
                                         juce::MemoryBlock (18, true), littleEndian (26, 4),
                                         guidBlock (metadataLibraryGuid), littleEndian (26, 8), allClaimed });

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* extension;
        // The result expected from isSafeToOpen for this case.
        bool safe;
    };
    const Case cases[] {
        { "the file as made", wma, ".wma", true },
        { "extended content list claiming 65535 at the end", cutAndAppend (wma, extended + 24, allClaimed), ".wma", false },
        { "the same under a name TagLib reads as ASF by content", cutAndAppend (wma, extended + 24, allClaimed), ".bin", false },
        // Named as a type whose reader then finds nothing, TagLib looks at the content.
        { "the same named as an Ogg file", cutAndAppend (wma, extended + 24, allClaimed), ".ogg", false },
        { "the same named as an MP3", cutAndAppend (wma, extended + 24, allClaimed), ".mp3", false },
        { "extended content list cut short", cutAndAppend (wma, extended + 24 + 2 + 5, {}), ".wma", false },
        { "metadata library claiming 65535 at the end", cutAndAppend (wma, extension, libraryAtTheEnd), ".wma", false },
        { "cut before any attribute list", cutAndAppend (wma, extended, {}), ".wma", true },
    };

    test::TempFolder temp;
    for (const auto& c : cases)
    {
        // Each case reuses the name "song" plus its extension, so a later case overwrites the file
        // left by an earlier one.
        const auto file = temp.file (juce::String ("song") + c.extension);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_EQ (AsfTagCheck::isSafeToOpen (file), c.safe) << c.what;

        if (! c.safe)
        {
            SongTags tags;
            EXPECT_FALSE (readTags (file, tags)) << c.what;
            EXPECT_FALSE (writeTags (file, tags)) << c.what;
            juce::MemoryBlock after;
            file.loadFileAsData (after);
            EXPECT_EQ (after, c.bytes) << c.what;
        }
    }
}
} // namespace zelvo

/*
 * Tests reading DSF and DSDIFF files. The parameterised fixture writes a DSD tone with an optional
 * ID3v2 tag through the case's writer. It then checks the tags, exact length, rate, bit rate and
 * cover that readTags and readEmbeddedPicture report, and that every tag or picture write is
 * refused. A separate test writes bytes over a good DSF header through expectDamagedTags, and
 * checks that neither a file cut short inside its header nor a DSDIFF file marked as
 * DST-compressed reads as a song.
 */
#include "AudioFixtures.h"

#include "metadata/Tags.h"
#include "support/DamagedFiles.h"
#include "support/DsdWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
struct DsdCase
{
    const char* name;
    const char* extension;
    // The format's writer, called with the file and what to encode in it; the tests expect it to
    // return true.
    bool (*write) (const juce::File&, const test::DsdContent&);
};

void PrintTo (const DsdCase& c, std::ostream* os) { *os << c.name; }

const DsdCase dsdCases[] = {
    { "dsf", ".dsf", test::writeDsf },
    { "dff", ".dff", test::writeDff },
};

class DsdTags : public ::testing::TestWithParam<DsdCase>
{
protected:
    // Writes the tone to "song" plus the case's extension in the fixture's folder, with `tag` as
    // the ID3v2 bytes (an empty block for none). `samples` is per channel, so the default of rate
    // / 4 makes a quarter of a second.
    juce::File write (const juce::MemoryBlock& tag, juce::int64 samples = test::DsdContent::rate / 4)
    {
        test::DsdContent content;
        content.signal = test::dsdTone;
        content.samplesPerChannel = samples;
        content.id3v2 = tag;
        const auto file = temp.file (juce::String ("song") + GetParam().extension);
        EXPECT_TRUE (GetParam().write (file, content));
        return file;
    }

    test::TempFolder temp;
};

// The ID3v2 tag of a DSD file gives its song tags and cover; the header
// gives the exact length and the DSD rate, and the file is never written.
TEST_P (DsdTags, TheId3TagIsReadAndNeverWritten)
{
    const auto image = test::makeImage ("red", "png");
    const auto file = write (test::id3v2Tag (test::fixtureTags::title, test::fixtureTags::artist, test::fixtureTags::album,
                                             "2003", "3/12", test::fixtureTags::genre, image, "image/png"));

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    test::expectFixtureTags (tags);
    // The length comes from the header's sample count, not from an estimate, so rate / 4 samples
    // over rate is exactly 0.25.
    EXPECT_DOUBLE_EQ (tags.duration, 0.25);
    EXPECT_EQ (tags.sampleRate, test::DsdContent::rate);
    EXPECT_EQ (tags.channels, 2);
    EXPECT_EQ (tags.bitrate, 5645);
    EXPECT_TRUE (tags.hasPicture);

    const auto picture = readEmbeddedPicture (file);
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->mimeType, "image/png");
    EXPECT_TRUE (picture->data == image);

    EXPECT_TRUE (test::refusesTagWrites (file, juce::String ("ZELVO can't write tags into ") + GetParam().extension + " files yet"));
}

TEST_P (DsdTags, AFileWithoutATagIsASongWithoutTags)
{
    // rate / 2 + 8000 samples is half a second plus a remainder, so the length must be computed
    // from the count rather than rounded to a whole block of time.
    const auto file = write ({}, test::DsdContent::rate / 2 + 8 * 1000);
    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_TRUE (tags.title.isEmpty());
    EXPECT_FALSE (tags.hasPicture);
    EXPECT_NEAR (tags.duration, 0.5 + 8000.0 / test::DsdContent::rate, 1e-9);
    EXPECT_FALSE (readEmbeddedPicture (file).has_value());
}

INSTANTIATE_TEST_SUITE_P (Containers, DsdTags, ::testing::ValuesIn (dsdCases),
                          [] (const auto& param) { return std::string (param.param.name); });

// Damage to the header makes no song, or one no longer than the file holds;
// a tag pointer that leads nowhere leaves the song without tags.
TEST (DsdTagsDamage, HeadersAreCheckedAgainstTheFile)
{
    test::TempFolder temp;
    test::DsdContent content;
    content.signal = test::dsdTone;
    content.samplesPerChannel = test::DsdContent::rate / 10;
    content.id3v2 = test::id3v2Tag ("Title", "Artist", {}, {}, {}, {});
    const auto good = temp.file ("good.dsf");
    ASSERT_TRUE (test::writeDsf (good, content));
    const auto size = good.getSize();

    // Each entry writes its bytes at a DSF header offset. Entries marked as no song must make
    // readTags fail; the others must still read, with the given title. The tag sits at the end of
    // the file, so the last offset lands six bytes into the ID3v2 header, where its size field
    // starts.
    test::expectDamagedTags (good, temp.file ("damaged.dsf"), {
        { "a rate DSD does not run at", 56, { 0x44, 0xac, 0, 0 }, false, "" },
        { "nine channels", 52, { 9, 0, 0, 0 }, false, "" },
        { "a tag pointer past the end", 20, { 0xff, 0xff, 0xff, 0 }, true, "" },
        { "a tag pointer into the audio", 20, { 100, 0, 0, 0 }, true, "" },
        { "a sample count past the data", 68, { 0x7f }, true, "Title" },
        { "a tag size past the end", size - (juce::int64) content.id3v2.getSize() + 6, { 0x7f, 0x7f }, true, "" },
    }, [size] (const test::HeaderDamage& damage, const SongTags& tags)
    {
        // The most the file could hold: size bytes times 8 bits, split over 2 channels, over the
        // rate, at one bit per sample per channel.
        EXPECT_LE (tags.duration, (double) size * 8 / 2 / test::DsdContent::rate) << damage.what;
    });

    // Cut short inside the header, and DSDIFF holding compressed (DST) audio.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    const auto cut = temp.file ("cut.dsf");
    // Keeping only the first 60 bytes cuts the file before header fields that the damage table
    // writes at offsets up to 68.
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), 60));
    SongTags tags;
    EXPECT_FALSE (readTags (cut, tags));

    const auto dff = temp.file ("song.dff");
    ASSERT_TRUE (test::writeDff (dff, content));
    const auto compression = test::offsetOf (dff, "CMPR");
    ASSERT_GT (compression, 0);
    // A DSDIFF chunk starts with a 4-byte ID and an 8-byte size, so offset 12 within CMPR is its
    // compression type.
    ASSERT_TRUE (test::overwriteBytes (dff, compression + 12, { 'D', 'S', 'T', ' ' }));
    EXPECT_FALSE (readTags (dff, tags));
}
} // namespace
} // namespace zelvo

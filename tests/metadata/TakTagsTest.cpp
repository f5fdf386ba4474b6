/*
 * Tests reading TAK files, which the test helpers build from a sine tone, optional trailing bytes
 * and header fields that may be set falsely. Song tags and the cover come from an APEv2 tag
 * appended as the tail, and length, rate and channels come from the stream info. Further cases
 * damage the header, the tag or the audio, or cut the file short, to check how the reader judges
 * what is left. Writes are expected to be refused every time.
 */
#include "AudioFixtures.h"

#include "metadata/Tags.h"
#include "support/DamagedFiles.h"
#include "support/TakWriter.h"
#include "support/TempFolder.h"
#include "support/Tones.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
constexpr int rate = 44100;
// Not a whole number of frames: the stream info's count rules.
constexpr int length = rate / 2 + 777;

std::vector<juce::uint8> littleEndian32 (juce::int64 value)
{
    // The low four bytes of `value`, least significant first.
    return { (juce::uint8) value, (juce::uint8) (value >> 8), (juce::uint8) (value >> 16), (juce::uint8) (value >> 24) };
}

test::TakContent tone (const juce::MemoryBlock& tail = {})
{
    test::TakContent content;
    // Stereo by default, as the reads of these files expect 2 channels.
    content.audio = test::sineTone (440.0, (double) length / rate, rate);
    content.tail = tail;
    return content;
}

// The APEv2 tag at the end of a TAK file gives its song tags and cover; the
// stream info gives the exact length, and the file is never written.
TEST (TakTags, TheApeTagIsReadAndNeverWritten)
{
    test::TempFolder temp;
    const auto image = test::makeImage ("red", "png");
    const auto file = temp.file ("song.tak");
    ASSERT_TRUE (test::writeTak (file, tone (test::apeTag ({ { "Title", test::fixtureTags::title },
                                                             { "Artist", test::fixtureTags::artist },
                                                             { "Album", test::fixtureTags::album },
                                                             { "Genre", test::fixtureTags::genre },
                                                             { "Year", "2003" },
                                                             { "Track", "3/12" } },
                                                           image))));

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_EQ (tags.title, test::fixtureTags::title);
    EXPECT_EQ (tags.artist, test::fixtureTags::artist);
    EXPECT_EQ (tags.album, test::fixtureTags::album);
    EXPECT_EQ (tags.genre, test::fixtureTags::genre);
    EXPECT_EQ (tags.year, 2003);
    EXPECT_EQ (tags.trackNo, 3);
    // Exact equality: the length is the stream info's sample count divided by the rate, not one
    // estimated from frames.
    EXPECT_DOUBLE_EQ (tags.duration, (double) length / rate);
    EXPECT_EQ (tags.sampleRate, rate);
    EXPECT_EQ (tags.channels, 2);
    EXPECT_NEAR (tags.bitrate, (double) file.getSize() * 8 / tags.duration / 1000, 1.0);
    EXPECT_TRUE (tags.hasPicture);

    const auto picture = readEmbeddedPicture (file);
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->mimeType, "image/png");
    EXPECT_TRUE (picture->data == image);

    // Helper passes only if every write is refused with the given message.
    EXPECT_TRUE (test::refusesTagWrites (file, "ZELVO can't write tags into .tak files yet"));
}

TEST (TakTags, AFileWithoutATagIsASongWithoutTags)
{
    test::TempFolder temp;
    auto content = tone();
    // Mono, 0.25 s and without a tail, so the file holds no APEv2 tag.
    content.audio = test::sineTone (440.0, 0.25, rate, 0.3f, 1);
    const auto file = temp.file ("song.tak");
    ASSERT_TRUE (test::writeTak (file, content));

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_TRUE (tags.title.isEmpty());
    EXPECT_FALSE (tags.hasPicture);
    EXPECT_EQ (tags.channels, 1);
    EXPECT_DOUBLE_EQ (tags.duration, 0.25);
    EXPECT_FALSE (readEmbeddedPicture (file).has_value());
}

// Damage to the stream info makes no song, or one as long as its frames; a
// tag that leads into the header leaves the song without tags.
TEST (TakTags, HeadersAreCheckedAgainstTheFile)
{
    test::TempFolder temp;
    const auto tag = test::apeTag ({ { "Title", "Title" } });

    struct Lie
    {
        const char* what;
        juce::int64 samples;
        int channels;
        int sampleRate;
        bool isSong;
    };
    const Lie lies[] = {
        { "a count of hours", (juce::int64) 1 << 34, 0, rate, true },
        { "no count at all", 0, 0, rate, true },
        { "nine channels", -1, 9, rate, false },
        { "three channels for the stereo codec", -1, 3, rate, false },
        { "a rate of 7 kHz", -1, 0, 7000, false },
    };
    for (const auto& lie : lies)
    {
        auto content = tone (tag);
        content.claimedSamples = lie.samples;
        content.claimedChannels = lie.channels;
        content.sampleRate = lie.sampleRate;
        const auto file = temp.file ("lie.tak");
        ASSERT_TRUE (test::writeTak (file, content));
        SongTags tags;
        EXPECT_EQ (readTags (file, tags), lie.isSong) << lie.what;
        // A rejected file must leave duration at 0, and an accepted one must measure the real
        // 22827 samples.
        EXPECT_DOUBLE_EQ (tags.duration, lie.isSong ? (double) length / rate : 0.0) << lie.what;
    }

    const auto good = temp.file ("good.tak");
    ASSERT_TRUE (test::writeTak (good, tone (tag)));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    const auto size = (juce::int64) bytes.getSize();

    test::expectDamagedTags (good, temp.file ("damaged.tak"), {
        { "another signature", 0, { 'f', 'L', 'a', 'C' }, false, "" },
        { "a stream info that fails its CRC", 12, { 0x55 }, false, "" },
        { "a stream info block longer than the file", 5, { 0xff, 0xff, 0x7f }, false, "" },
        { "a tag reaching back into the header", size - 20, littleEndian32 (size - 52), true, "" },
        { "damaged audio", size / 2, { 0x12, 0x34, 0x56, 0x78 }, true, "Title" },
    });

    // Cut short inside the header, and cut at a third of the audio: as long
    // as the frames left whole, to within one frame (94 ms).
    for (const auto cutAt : { (juce::int64) 20, size / 3 })
    {
        const auto cut = temp.file ("cut.tak");
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), (size_t) cutAt));
        SongTags tags;
        EXPECT_EQ (readTags (cut, tags), cutAt > 20) << cutAt;
        // A third of 0.5176 s is about 0.1725 s. The tolerance of one frame covers the frame cut
        // in two.
        EXPECT_NEAR (tags.duration, cutAt > 20 ? (double) length / rate / 3 : 0.0, 0.094) << cutAt;
    }
}
} // namespace
} // namespace zelvo

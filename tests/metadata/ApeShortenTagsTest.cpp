#include "AudioFixtures.h"

#include "metadata/ShortenHeader.h"
#include "metadata/Tags.h"
#include "support/ApeWriter.h"
#include "support/DamagedFiles.h"
#include "support/DsdWriter.h"
#include "support/ShortenWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
constexpr int rate = 44100;

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// The APEv2 tag a Monkey's Audio file ends with gives the song's tags and
// its cover; the header gives the exact length.
TEST (ApeTags, TheApeTagIsReadWithItsCover)
{
    test::TempFolder temp;
    test::ApeTagContent tag;
    tag.title = test::fixtureTags::title;
    tag.artist = test::fixtureTags::artist;
    tag.album = test::fixtureTags::album;
    tag.genre = test::fixtureTags::genre;
    tag.year = "2003";
    tag.track = "3/12";
    tag.cover = test::makeImage ("red", "mjpeg");
    const auto file = temp.file ("song.ape");
    ASSERT_TRUE (test::writeApe (file, test::tonePcm16 (2, 1.5), &tag, 40000));

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    test::expectFixtureTags (tags);
    EXPECT_NEAR (tags.duration, 1.5, 0.001);
    EXPECT_EQ (tags.sampleRate, rate);
    EXPECT_EQ (tags.channels, 2);
    EXPECT_TRUE (tags.hasPicture);

    const auto picture = readEmbeddedPicture (file);
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->mimeType, "image/jpeg");
    EXPECT_TRUE (picture->data == tag.cover);
}

// Writing replaces the APEv2 tag (one is made for a file without) and leaves
// the audio as it was.
TEST (ApeTags, WritesRoundTripAndKeepTheAudio)
{
    test::TempFolder temp;
    for (const bool tagged : { true, false })
    {
        test::ApeTagContent tag;
        tag.title = "Before";
        const auto file = temp.file (tagged ? "tagged.ape" : "bare.ape");
        ASSERT_TRUE (test::writeApe (file, test::tonePcm16 (1, 0.5), tagged ? &tag : nullptr));
        const auto audioBytes = (size_t) file.getSize() - (tagged ? test::apeTag (tag).getSize() : 0);
        const auto audio = contentsOf (file);

        ASSERT_TRUE (canWriteTags (file));
        SongTags tags;
        ASSERT_TRUE (readTags (file, tags));
        tags.title = "After";
        tags.artist = "Somebody Else";
        tags.trackNo = 7;
        ASSERT_TRUE (writeTags (file, tags));
        EmbeddedPicture cover { test::makeImage ("blue", "png"), "image/png" };
        ASSERT_TRUE (writeEmbeddedPicture (file, cover));

        SongTags read;
        ASSERT_TRUE (readTags (file, read));
        EXPECT_EQ (read.title, "After") << (tagged ? "tagged" : "bare");
        EXPECT_EQ (read.artist, "Somebody Else");
        EXPECT_EQ (read.trackNo, 7);
        EXPECT_NEAR (read.duration, 0.5, 0.001);
        const auto picture = readEmbeddedPicture (file);
        ASSERT_TRUE (picture.has_value());
        EXPECT_TRUE (picture->data == cover.data);

        const auto after = contentsOf (file);
        ASSERT_GE (after.getSize(), audioBytes);
        EXPECT_EQ (std::memcmp (after.getData(), audio.getData(), audioBytes), 0) << "the audio changed";
    }
}

// Shorten has no tags ZELVO writes: its length comes from the stored WAV
// header, and the tag editor says so before anyone types.
TEST (ShortenTags, TheLengthComesFromTheStoredHeaderAndTagsAreReadOnly)
{
    test::TempFolder temp;
    const auto file = temp.file ("song.shn");
    ASSERT_TRUE (test::writeShorten (file, test::tonePcm16 (1, 1.25)));

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_TRUE (tags.title.isEmpty());
    EXPECT_DOUBLE_EQ (tags.duration, 1.25);
    EXPECT_EQ (tags.sampleRate, rate);
    EXPECT_EQ (tags.channels, 1);
    EXPECT_GT (tags.bitrate, 0);

    EXPECT_FALSE (canWriteTags (file));
    EXPECT_EQ (cannotWriteTagsMessage (file), "ZELVO can't write tags into .shn files yet");
    const auto before = contentsOf (file);
    tags.title = "Changed";
    EXPECT_FALSE (writeTags (file, tags));
    EXPECT_TRUE (contentsOf (file) == before) << "the file was changed";
}

// Some tools put an ID3v2 tag in front of a Shorten stream: FFmpeg reads
// it, and the stored header behind it still gives the length.
TEST (ShortenTags, AnId3v2TagInFrontGivesItsTags)
{
    test::TempFolder temp;
    const auto bare = temp.file ("bare.shn");
    ASSERT_TRUE (test::writeShorten (bare, test::tonePcm16 (2, 0.75)));
    auto bytes = test::id3v2Tag ("Tagged Shorten", "Somebody", "Somewhere", "1999", "4", "Blues");
    bytes.append (contentsOf (bare).getData(), (size_t) bare.getSize());
    const auto file = temp.file ("tagged.shn");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_EQ (tags.title, "Tagged Shorten");
    EXPECT_EQ (tags.artist, "Somebody");
    EXPECT_EQ (tags.album, "Somewhere");
    EXPECT_EQ (tags.trackNo, 4);
    EXPECT_DOUBLE_EQ (tags.duration, 0.75);
}

// The count of frames is believed only where the bytes could code it; a
// header that does not count them gives a guess no longer than that.
TEST (ShortenTags, StoredHeadersThatDoNotCountAreGuessedWithinTheFile)
{
    test::TempFolder temp;
    const auto pcm = test::tonePcm16 (2, 2.0);
    struct Case
    {
        const char* what;
        test::ShortenHeaderSize size;
        bool aiff;
        bool counted;
    };
    const Case cases[] = {
        { "an exact count", test::ShortenHeaderSize::exact, false, true },
        { "an exact count in AIFF", test::ShortenHeaderSize::exact, true, true },
        { "a streaming header's zero", test::ShortenHeaderSize::unknown, false, false },
        { "four gigabytes", test::ShortenHeaderSize::lying, false, false },
        { "four gigabytes in AIFF", test::ShortenHeaderSize::lying, true, false },
    };
    for (const auto& c : cases)
    {
        const auto file = temp.file ("song.shn");
        ASSERT_TRUE (test::writeShorten (file, pcm, c.size, 256, c.aiff));
        const auto header = ShortenHeader::read (file);
        ASSERT_TRUE (header.has_value()) << c.what;
        EXPECT_EQ (header->frames.has_value(), c.counted) << c.what;
        EXPECT_EQ (header->channels, 2);
        EXPECT_EQ (header->sampleRate, rate);
        const auto frames = header->framesOrEstimate (file.getSize());
        if (c.counted)
        {
            EXPECT_EQ (frames, pcm.frames()) << c.what;
        }
        EXPECT_GT (frames, 0) << c.what;
        EXPECT_LE (frames, header->mostFrames (file.getSize())) << c.what;

        SongTags tags;
        ASSERT_TRUE (readTags (file, tags)) << c.what;
        EXPECT_NEAR (tags.duration, (double) frames / rate, 1e-9) << c.what;
    }
}

// Damage to the stream's own fields or to the stored header makes no song
// rather than one read on the strength of nonsense.
TEST (ShortenTags, DamagedHeadersMakeNoSong)
{
    test::TempFolder temp;
    const auto good = temp.file ("good.shn");
    ASSERT_TRUE (test::writeShorten (good, test::tonePcm16 (2, 0.5)));
    const auto bytes = contentsOf (good);

    struct Damage
    {
        const char* what;
        juce::int64 offset;
        std::vector<juce::uint8> written;
    };
    const Damage damages[] = {
        { "not Shorten's magic", 0, { 'a', 'j', 'k', 'x' } },
        { "all fields zero", 5, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "all fields ones", 5, { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } },
    };
    for (const auto& damage : damages)
    {
        const auto file = temp.file ("damaged.shn");
        ASSERT_TRUE (good.copyFileTo (file) && test::overwriteBytes (file, damage.offset, damage.written));
        EXPECT_FALSE (ShortenHeader::read (file).has_value()) << damage.what;
        SongTags tags;
        if (readTags (file, tags))
        {
            EXPECT_LE (tags.duration, 0.5) << damage.what;
        }
    }

    // Cut off inside the stored header, and an empty file.
    for (const size_t kept : { (size_t) 30, (size_t) 5, (size_t) 0 })
    {
        const auto cut = temp.file ("cut.shn");
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), kept));
        EXPECT_FALSE (ShortenHeader::read (cut).has_value()) << kept << " bytes";
        SongTags tags;
        EXPECT_FALSE (readTags (cut, tags)) << kept << " bytes";
    }
}
} // namespace
} // namespace zelvo

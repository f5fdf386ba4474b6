#include "AudioFixtures.h"

#include "metadata/Tags.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// The common encoder's Ogg FLAC: a seek table and padding follow its comment.
juce::File flacToolFile (const juce::File& folder, const juce::StringArray& options)
{
    auto arguments = test::toneInput (2);
    arguments.addArray ({ "-c:a", "pcm_s16le" });
    const auto wav = test::cachedOutput ("oggflac-source", ".wav", arguments);
    const auto file = folder.getChildFile ("song.oga");
    juce::StringArray command { "flac", "--ogg", "--silent", "--force", "-o", file.getFullPathName() };
    command.addArray (options);
    command.add (wav.getFullPathName());
    const auto result = test::runCommand (command);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return file;
}

// What libFLAC, the decoder that plays these files, makes of them.
bool decodesWhole (const juce::File& file)
{
    return test::runCommand ({ "flac", "--ogg", "--test", "--silent", file.getFullPathName() }).exitCode == 0;
}

TEST (OggFlacTags, TheCommonEncodersFilesAreReadWrittenAndStillPlay)
{
    test::TempFolder temp;
    const auto file = flacToolFile (temp.path(), { "-T", juce::String ("TITLE=") + test::fixtureTags::title,
                                                   "-T", "ARTIST=Tool Artist", "-T", "DATE=2001" });
    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_EQ (tags.title, test::fixtureTags::title);
    EXPECT_EQ (tags.artist, "Tool Artist");
    EXPECT_EQ (tags.year, 2001);
    EXPECT_NEAR (tags.duration, 0.25, 0.001);
    EXPECT_EQ (tags.sampleRate, 44100);
    EXPECT_EQ (tags.channels, 2);

    ASSERT_TRUE (canWriteTags (file));
    tags.title = juce::String::fromUTF8 ("Nouveau titre \xc3\xa9t\xc3\xa9 ") + juce::String::repeatedString ("long ", 2000);
    tags.album = "Written";
    ASSERT_TRUE (writeTags (file, tags));
    ASSERT_TRUE (writeEmbeddedPicture (file, EmbeddedPicture { test::makeImage ("red", "png"), "image/png" }));

    SongTags again;
    ASSERT_TRUE (readTags (file, again));
    EXPECT_EQ (again.title, tags.title);
    EXPECT_EQ (again.album, "Written");
    EXPECT_TRUE (again.hasPicture);
    const auto picture = readEmbeddedPicture (file);
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->mimeType, "image/png");
    EXPECT_TRUE (decodesWhole (file)) << "the audio is lost after the write";
}

// The common encoder's pictures stand in header blocks of their own.
TEST (OggFlacTags, APictureBlockIsTheCover)
{
    test::TempFolder temp;
    const auto image = test::imageFile ("blue", "png");
    const auto file = flacToolFile (temp.path(), { "--picture=" + image.getFullPathName() });
    EXPECT_TRUE (test::coverIs (file, image));
}

// FFmpeg streams Ogg FLAC without a total in its header: the length comes
// from the last page, and the bit rate from it.
TEST (OggFlacTags, AStreamedFileTakesItsLengthFromItsLastPage)
{
    auto arguments = test::toneInput (1);
    arguments.addArray ({ "-c:a", "flac", "-metadata", "title=Streamed" });
    const auto file = test::cachedOutput ("oggflac-streamed", ".oga", arguments);

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_EQ (tags.title, "Streamed");
    EXPECT_NEAR (tags.duration, 0.25, 0.001);
    EXPECT_GT (tags.bitrate, 0);
    EXPECT_EQ (tags.channels, 1);
}
} // namespace
} // namespace zelvo

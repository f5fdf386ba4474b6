/*
 * Tests embedded pictures in every standard recipe. The helpers open a file through TagFile and
 * use FilePictures to replace or read its whole picture list, so each test can check that order,
 * MIME type, picture type and description survive; MP4 keeps only the bytes and types every image
 * as a front cover. The public calls readEmbeddedPicture, writeEmbeddedPicture, readTags and
 * writeTags are then checked for which picture is chosen, for one front cover after a write and
 * none after a removal, and for tags and pictures not disturbing each other. probePictureCount
 * gives ffprobe's independent count. Two plain tests read pictures attached by ffmpeg and the MIME
 * type MP4 reports back.
 */
#include "AudioFixtures.h"

#include "metadata/FilePictures.h"
#include "metadata/TagFile.h"
#include "metadata/Tags.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::AudioRecipe;
using Entry = FilePictures::Entry;

// The extensions treated as MP4 containers, whose pictures carry neither type nor description.
bool isMp4 (const AudioRecipe& recipe)
{
    return recipe.extension == ".m4a" || recipe.extension == ".alac" || recipe.extension == ".m4b"
        || recipe.extension == ".m4r";
}

// A list entry of an ffmpeg-made image in field order data, MIME type, description, type. Codec
// "png" gives image/png, and any other codec gives image/jpeg.
Entry picture (const char* colour, const char* codec, const char* type, const char* description = "")
{
    const juce::String mime = juce::String (codec) == "png" ? "image/png" : "image/jpeg";
    return { test::makeImage (colour, codec), mime, description, type };
}

void replacePictures (const juce::File& file, const std::vector<Entry>& pictures)
{
    // The ASSERTs return from this void helper on the first failure, so a file that fails to open
    // is never replaced or saved.
    TagFile opened (file, false);
    ASSERT_TRUE (opened.isOpen());
    ASSERT_TRUE (FilePictures::replace (opened.file(), pictures));
    ASSERT_TRUE (opened.save());
}

std::vector<Entry> storedPictures (const juce::File& file)
{
    TagFile opened (file, false);
    EXPECT_TRUE (opened.isOpen());
    // A file that fails to open is recorded as a failure and yields an empty list, so callers
    // compare against nothing.
    return opened.isOpen() ? FilePictures::read (opened.file()) : std::vector<Entry>();
}

bool sameOrder (const std::vector<Entry>& a, const std::vector<Entry>& b)
{
    // Compares bytes only, position by position, and the four-iterator form also fails when the
    // lengths differ.
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const Entry& x, const Entry& y) { return x.data == y.data; });
}

// Leaves the file holding exactly `pictures`, in that order. TagLib saves
// the first of several WMA pictures where it is read last, so for WMA the
// list is handed over rotated by one.
void storePictures (const juce::File& file, const std::vector<Entry>& pictures)
{
    replacePictures (file, pictures);
    // The rotated retry is made only for WMA and only when the first save came back in a different
    // order.
    if (! sameOrder (storedPictures (file), pictures) && file.hasFileExtension (".wma"))
    {
        auto rotated = pictures;
        // Rotating the reversed range left by one moves the last picture to the front, so {A, B,
        // C} is handed over as {C, A, B}.
        std::rotate (rotated.rbegin(), rotated.rbegin() + 1, rotated.rend());
        replacePictures (file, rotated);
    }
    // Checked for every format, so the stored order must match whichever path was taken.
    ASSERT_TRUE (sameOrder (storedPictures (file), pictures));
}

std::string nameOf (const ::testing::TestParamInfo<AudioRecipe>& info)
{
    return info.param.name.toStdString();
}

class PicturesInEveryFormat : public ::testing::TestWithParam<AudioRecipe>
{
protected:
    test::TempFolder temp;
};

// One instance per standard recipe, named after the recipe.
INSTANTIATE_TEST_SUITE_P (Pictures, PicturesInEveryFormat, ::testing::ValuesIn (test::standardRecipes()), nameOf);

TEST_P (PicturesInEveryFormat, StoredListKeepsOrderTypesAndBytes)
{
    // A private copy at the default stem "song", so writes never touch the cached fixture.
    const auto file = copyFixture (GetParam(), temp.path());
    const std::vector<Entry> written { picture ("blue", "mjpeg", "Back Cover", "the back"),
                                       picture ("red", "png", "Front Cover") };
    storePictures (file, written);

    const auto stored = storedPictures (file);
    ASSERT_EQ (stored.size(), 2u);
    for (size_t i = 0; i < stored.size(); ++i)
    {
        EXPECT_TRUE (stored[i].data == written[i].data) << i;
        EXPECT_EQ (stored[i].mimeType, written[i].mimeType) << i;
        // MP4 keeps neither type nor description: every image is a front cover.
        EXPECT_EQ (stored[i].pictureType, isMp4 (GetParam()) ? "Front Cover" : written[i].pictureType) << i;
        EXPECT_EQ (stored[i].description, isMp4 (GetParam()) ? "" : written[i].description) << i;
    }
    EXPECT_EQ (test::probePictureCount (file), 2) << "another reader sees both pictures";

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_TRUE (tags.hasPicture);
}

TEST_P (PicturesInEveryFormat, FrontCoverIsChosenElseTheFirstPicture)
{
    // `chosen` is what readEmbeddedPicture should return for most formats. `chosenInMp4` differs
    // because MP4 reads every image as a front cover, so it picks the first; in "back then front"
    // the two give 1 and 0.
    struct Case
    {
        const char* name;
        std::vector<Entry> pictures;
        int chosen; // index into pictures, -1 for none
        int chosenInMp4;
    };
    const std::vector<Case> cases {
        { "back then front", { picture ("blue", "mjpeg", "Back Cover"), picture ("red", "png", "Front Cover") }, 1, 0 },
        { "only a back cover", { picture ("blue", "mjpeg", "Back Cover") }, 0, 0 },
        { "artist then leaflet", { picture ("green", "png", "Artist"), picture ("blue", "mjpeg", "Leaflet Page") }, 0, 0 },
        { "front without data", { Entry { {}, "image/png", {}, "Front Cover" } }, -1, -1 },
    };

    const auto file = copyFixture (GetParam(), temp.path());
    for (const auto& c : cases)
    {
        // Each case replaces the whole list left by the one before, so the cases share the file
        // without mixing pictures.
        storePictures (file, c.pictures);
        const auto chosen = isMp4 (GetParam()) ? c.chosenInMp4 : c.chosen;
        const auto read = readEmbeddedPicture (file);
        ASSERT_EQ (read.has_value(), chosen >= 0) << c.name;
        if (read.has_value())
        {
            // Reached only when `chosen` is at least 0, since the assert above ties a read picture
            // to a non-negative index.
            EXPECT_TRUE (read->data == c.pictures[(size_t) chosen].data) << c.name;
            EXPECT_EQ (read->mimeType, c.pictures[(size_t) chosen].mimeType) << c.name;
        }
    }
}

TEST_P (PicturesInEveryFormat, WritingLeavesOneFrontCoverAndRemovingLeavesNone)
{
    const auto file = copyFixture (GetParam(), temp.path());
    storePictures (file, { picture ("blue", "mjpeg", "Back Cover"), picture ("red", "png", "Front Cover") });
    SongTags before;
    ASSERT_TRUE (readTags (file, before));

    const EmbeddedPicture cover { test::makeImage ("green", "png"), "image/png" };
    // Replaces both stored pictures with one front cover that has an empty description.
    ASSERT_TRUE (writeEmbeddedPicture (file, cover));

    const auto stored = storedPictures (file);
    ASSERT_EQ (stored.size(), 1u);
    EXPECT_TRUE (stored[0].data == cover.data);
    EXPECT_EQ (stored[0].mimeType, "image/png");
    EXPECT_EQ (stored[0].pictureType, "Front Cover");
    EXPECT_EQ (stored[0].description, "");
    EXPECT_EQ (test::probePictureCount (file), 1);

    // Tags and pictures are written independently of each other.
    auto tags = before;
    tags.title = "Retitled";
    ASSERT_TRUE (writeTags (file, tags));
    ASSERT_EQ (storedPictures (file).size(), 1u);

    // std::nullopt asks for every picture to be removed.
    ASSERT_TRUE (writeEmbeddedPicture (file, std::nullopt));
    EXPECT_TRUE (storedPictures (file).empty());
    EXPECT_FALSE (readEmbeddedPicture (file).has_value());
    EXPECT_EQ (test::probePictureCount (file), 0);

    SongTags after;
    ASSERT_TRUE (readTags (file, after));
    EXPECT_FALSE (after.hasPicture);
    EXPECT_EQ (after.title, "Retitled");
    EXPECT_EQ (after.album, before.album);
    // The length is unchanged, so neither picture write nor the tag write disturbed the audio.
    EXPECT_DOUBLE_EQ (after.duration, before.duration);
}

// Pictures attached by another program, typed through its own mapping of
// "Cover (back)" and "Cover (front)".
TEST (EmbeddedPicture, PicturesAttachedByFfmpegAreReadByType)
{
    const auto back = test::imageFile ("blue", "mjpeg");
    const auto front = test::imageFile ("red", "png");
    const std::pair<const char*, juce::StringArray> formats[] = {
        { ".mp3", { "-c:a", "libmp3lame" } },
        { ".flac", { "-c:a", "flac" } },
        { ".aiff", { "-c:a", "pcm_s16be", "-write_id3v2", "1" } },
        { ".m4a", { "-c:a", "aac" } },
    };

    test::TempFolder temp;
    for (const auto& [extension, encoding] : formats)
    {
        auto arguments = test::toneInput (1);
        // Input 0 is the tone, 1 the back image and 2 the front image, so picture stream 0 is the
        // back cover and stream 1 the front. Non-MP4 formats should pick the front (red PNG); MP4
        // should pick the first stream (blue JPEG).
        arguments.addArray ({ "-i", back.getFullPathName(), "-i", front.getFullPathName(),
                              "-map", "0", "-map", "1", "-map", "2", "-c:v", "copy", "-disposition:v", "attached_pic",
                              "-metadata:s:v:0", "comment=Cover (back)", "-metadata:s:v:1", "comment=Cover (front)" });
        arguments.addArray (encoding);
        const auto made = test::cachedOutput ("pictures", extension, arguments);

        const auto read = readEmbeddedPicture (made);
        ASSERT_TRUE (read.has_value()) << extension;
        // MP4 has no picture types, so its first image counts as the front.
        const bool mp4 = juce::String (extension) == ".m4a";
        juce::MemoryBlock expected;
        ASSERT_TRUE ((mp4 ? back : front).loadFileAsData (expected));
        EXPECT_TRUE (read->data == expected) << extension;
        EXPECT_EQ (read->mimeType, mp4 ? "image/jpeg" : "image/png") << extension;
    }
}

// The MIME type read back follows a recognised given type, "image/jpg" included; an empty or
// unrelated type falls back to what the bytes are.
TEST (EmbeddedPicture, Mp4ImageFormatFollowsTheMimeTypeOrElseTheBytes)
{
    struct Case
    {
        const char* mimeGiven;
        const char* codec;
        const char* mimeRead;
    };
    const Case cases[] = {
        { "image/png", "png", "image/png" },
        { "image/jpeg", "mjpeg", "image/jpeg" },
        { "image/jpg", "mjpeg", "image/jpeg" },
        { "", "png", "image/png" },
        { "application/octet-stream", "mjpeg", "image/jpeg" },
    };

    test::TempFolder temp;
    // One copy serves every case; each write replaces the picture before it is read back.
    const auto file = copyFixture (test::standardRecipe (".m4a"), temp.path());
    for (const auto& c : cases)
    {
        ASSERT_TRUE (writeEmbeddedPicture (file, EmbeddedPicture { test::makeImage ("red", c.codec), c.mimeGiven }));
        const auto read = readEmbeddedPicture (file);
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (read->mimeType, c.mimeRead) << c.mimeGiven;
    }
}
} // namespace
} // namespace zelvo

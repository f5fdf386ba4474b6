#include "AudioFixtures.h"

#include "metadata/Tags.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
struct ReadOnlyCase
{
    const char* name;
    const char* extension;
    std::vector<const char*> encoding;
    const char* message;
};

void PrintTo (const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

const ReadOnlyCase readOnlyCases[] = {
    { "mka", ".mka", { "-c:a", "flac" }, "ZELVO can't write tags into .mka files yet" },
    { "webm", ".webm", { "-c:a", "libvorbis" }, "ZELVO can't write tags into .webm files yet" },
    // FFmpeg ends Ogg FLAC headers with the comment, whose last-block flag
    // TagLib drops when it saves.
    { "oggFlac", ".oga", { "-c:a", "flac" }, "ZELVO can't write tags into this Ogg FLAC file yet" },
    { "ac3", ".ac3", { "-c:a", "ac3", "-b:a", "192k" }, "ZELVO can't write tags into .ac3 files yet" },
    { "eac3", ".eac3", { "-c:a", "eac3", "-b:a", "192k", "-f", "eac3" }, "ZELVO can't write tags into .eac3 files yet" },
    { "rf64", ".wav", { "-c:a", "pcm_s16le", "-rf64", "always" }, "ZELVO can't write tags into RF64 WAV files yet" },
};

juce::StringArray arguments (const ReadOnlyCase& c)
{
    auto list = test::toneInput (2);
    for (const auto* argument : c.encoding)
        list.add (argument);
    list.addArray ({ "-metadata", juce::String ("title=") + test::fixtureTags::title,
                     "-metadata", juce::String ("artist=") + test::fixtureTags::artist,
                     "-metadata", juce::String ("album=") + test::fixtureTags::album,
                     "-metadata", "date=2003", "-metadata", "track=3/12" });
    return list;
}

class ReadOnlyFormats : public ::testing::TestWithParam<ReadOnlyCase>
{
protected:
    test::TempFolder temp;
};

// Containers TagLib does not know are read through FFmpeg: their tags and
// audio make a song, and a write is refused, with words for the tag editor,
// before anything in the file changes.
TEST_P (ReadOnlyFormats, AreReadAndNeverWritten)
{
    const auto& c = GetParam();
    const auto made = test::cachedOutput (juce::String ("readonly-") + c.name, c.extension, arguments (c));
    ASSERT_TRUE (made.existsAsFile());
    const auto file = temp.file (juce::String ("song") + c.extension);
    ASSERT_TRUE (made.copyFileTo (file));

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    // Raw AC-3 streams have no place for tags.
    if (juce::String (c.name) != "ac3" && juce::String (c.name) != "eac3")
        test::expectFixtureTags (tags, false);
    EXPECT_NEAR (tags.duration, 0.25, 0.06);
    EXPECT_EQ (tags.sampleRate, 44100);
    EXPECT_EQ (tags.channels, 2);
    EXPECT_GT (tags.bitrate, 0);

    EXPECT_TRUE (test::refusesTagWrites (file, c.message));
}

INSTANTIATE_TEST_SUITE_P (Containers, ReadOnlyFormats, ::testing::ValuesIn (readOnlyCases),
                          [] (const auto& param) { return std::string (param.param.name); });

// A cover attached to a Matroska file is its picture.
TEST (ReadOnlyFormatsCover, AMatroskaAttachmentIsTheCover)
{
    test::TempFolder temp;
    const auto image = test::imageFile ("red", "png");
    auto list = test::toneInput (2);
    list.addArray ({ "-c:a", "flac", "-attach", image.getFullPathName(), "-metadata:s:t", "mimetype=image/png" });
    const auto file = test::cachedOutput ("readonly-cover", ".mka", list);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (test::coverIs (file, image));
}
} // namespace
} // namespace zelvo

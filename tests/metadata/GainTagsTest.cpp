/*
 * Tests how readTags fills SongTags::gain from tags that other programs write, and the
 * GainTagReading parsers behind it. Two helpers put raw values into fixture files: writeProperties
 * goes through TagLib's generic property map, and writeMp4Freeform writes iTunes freeform atoms
 * directly. The tests cover ReplayGain in each container, Opus R128 gains, and values that are
 * rejected with a warning in the log.
 */
#include "AudioFixtures.h"
#include "metadata/GainTagReading.h"
#include "metadata/Tags.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <apetag.h>
#include <fileref.h>
#include <mp4file.h>
#include <tpropertymap.h>
#include <wavpackfile.h>

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
// Writes tags the way other programs leave them in files.
void writeProperties (const juce::File& file, const std::vector<std::pair<const char*, const char*>>& values)
{
    TagLib::FileRef ref (file.getFullPathName().toRawUTF8());
    ASSERT_FALSE (ref.isNull());
    // The existing property map is changed and written back whole, so the fixture's other tags
    // survive; the first test checks this through the title.
    auto properties = ref.file()->properties();
    for (const auto& [key, value] : values)
        properties.replace (key, TagLib::StringList (value));
    ref.file()->setProperties (properties);
    ASSERT_TRUE (ref.save());
}

// MP4 freeform atoms under the iTunes name space, lower case as taggers
// write them.
void writeMp4Freeform (const juce::File& file, const std::vector<std::pair<const char*, const char*>>& values)
{
    // MP4 gets its own path because the gain keys are written as freeform atoms named under
    // com.apple.iTunes, not through the property map.
    TagLib::MP4::File mp4 (file.getFullPathName().toRawUTF8());
    ASSERT_TRUE (mp4.isValid());
    for (const auto& [key, value] : values)
        mp4.tag()->setItem (TagLib::String (("----:com.apple.iTunes:" + juce::String (key).toLowerCase()).toRawUTF8()),
                            TagLib::MP4::Item (TagLib::StringList (value)));
    ASSERT_TRUE (mp4.save());
}

// One set of ReplayGain values shared by the containers in the first test; each should come back
// unchanged as a double.
const std::vector<std::pair<const char*, const char*>> replayGain {
    { "REPLAYGAIN_TRACK_GAIN", "-6.54 dB" }, { "REPLAYGAIN_TRACK_PEAK", "0.988" },
    { "REPLAYGAIN_ALBUM_GAIN", "-7.25 dB" }, { "REPLAYGAIN_ALBUM_PEAK", "1.012" } };

TEST (GainTags, ReplayGainIsReadFromEveryKindOfTag)
{
    test::TempFolder temp;
    // Vorbis comments, ID3v2 TXXX, APE and MP4 freeform.
    for (const auto* extension : { ".flac", ".ogg", ".mp3", ".wv", ".m4a" })
    {
        SCOPED_TRACE (extension);
        const auto file = test::copyFixture (test::standardRecipe (extension), temp.path(), "song");
        // Only .m4a takes the freeform writer; .flac, .ogg, .mp3 and .wv all go through the
        // property map.
        if (juce::String (extension) == ".m4a")
            writeMp4Freeform (file, replayGain);
        else
            writeProperties (file, replayGain);

        SongTags tags;
        ASSERT_TRUE (readTags (file, tags));
        // Exact equality holds because the parsed text and the literal here are the same decimal
        // string.
        EXPECT_EQ (tags.gain.trackGain, -6.54);
        EXPECT_EQ (tags.gain.trackPeak, 0.988);
        EXPECT_EQ (tags.gain.albumGain, -7.25);
        EXPECT_EQ (tags.gain.albumPeak, 1.012);
        EXPECT_EQ (tags.title, test::fixtureTags::title) << "the other tags are read as before";
    }

    // A WavPack file's APE tag, checked to be where the gain came from.
    TagLib::WavPack::File wavpack (temp.file ("song.wv").getFullPathName().toRawUTF8());
    // The file was saved under the name song.wv by the loop above, so this reopens the same file
    // and checks that its APE tag holds the gain key.
    ASSERT_NE (wavpack.APETag(), nullptr);
    EXPECT_TRUE (wavpack.APETag()->itemListMap().contains ("REPLAYGAIN_TRACK_GAIN"));
}

TEST (GainTags, OpusR128GainsAreTowardsMinus23LufsAndWinOverReplayGain)
{
    test::TempFolder temp;
    const auto file = test::copyFixture (test::standardRecipe (".opus"), temp.path());
    // -1280 / 256 = -5 dB to -23 LUFS is 0 dB to -18 LUFS.
    writeProperties (file, { { "R128_TRACK_GAIN", "-1280" }, { "R128_ALBUM_GAIN", "384" },
                             { "REPLAYGAIN_TRACK_GAIN", "+3.00 dB" } });
    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    // The R128 track gain wins over REPLAYGAIN_TRACK_GAIN "+3.00 dB", which would have given 3.0.
    EXPECT_EQ (tags.gain.trackGain, 0.0);
    // 384 / 256 = 1.5 dB toward -23 LUFS, plus 5 dB to move to -18 LUFS, gives 6.5.
    EXPECT_EQ (tags.gain.albumGain, 6.5);
    // No peak tag was written, and R128 has no peak, so the peak stays empty.
    EXPECT_FALSE (tags.gain.trackPeak.has_value());
}

TEST (GainTags, ValuesThatAreNotGainsAreIgnoredWithALogLine)
{
    struct Case
    {
        const char* text;
        std::optional<double> gain, peak, r128;
    };
    // Each row gives what the three parsers should return for one text: a gain allows a dB or LU
    // suffix and surrounding spaces, a peak is a bare non-negative number, and R128 is an integer
    // converted as in the test above (-512 / 256 + 5 = 3). Rows with junk, trailing text, NaN,
    // infinity, overflow or out-of-range values give nothing.
    const Case cases[] {
        { "-6.54 dB", -6.54, std::nullopt, std::nullopt },
        { " +2 LU ", 2.0, std::nullopt, std::nullopt },
        { "0.5", 0.5, 0.5, std::nullopt },
        { "-512", std::nullopt, std::nullopt, 3.0 },
        { "abc dB", std::nullopt, std::nullopt, std::nullopt },
        { "+90 dB", std::nullopt, std::nullopt, std::nullopt },
        { "NaN", std::nullopt, std::nullopt, std::nullopt },
        { "inf dB", std::nullopt, std::nullopt, std::nullopt },
        { "1e999", std::nullopt, std::nullopt, std::nullopt },
        { "-0.5", -0.5, std::nullopt, std::nullopt },
        { "3 dB 4", std::nullopt, std::nullopt, std::nullopt },
        { "40000", std::nullopt, std::nullopt, std::nullopt },
        { "12.5", 12.5, std::nullopt, std::nullopt },
        { "", std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (GainTagReading::parseGain (c.text), c.gain) << c.text;
        EXPECT_EQ (GainTagReading::parsePeak (c.text), c.peak) << c.text;
        EXPECT_EQ (GainTagReading::parseR128 (c.text), c.r128) << c.text;
    }

    test::TempFolder temp;
    const auto file = test::copyFixture (test::standardRecipe (".flac"), temp.path());
    writeProperties (file, { { "REPLAYGAIN_TRACK_GAIN", "abc dB" }, { "REPLAYGAIN_ALBUM_GAIN", "+90 dB" },
                             { "REPLAYGAIN_TRACK_PEAK", "NaN" }, { "REPLAYGAIN_ALBUM_PEAK", "0.5" } });
    // The capture starts after the fixture is set up, so only warnings from readTags are counted.
    test::LogCapture log;
    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    // Only the album peak of 0.5 is accepted, and it is the fourth member of GainTags.
    EXPECT_EQ (tags.gain, (GainTags { std::nullopt, std::nullopt, std::nullopt, 0.5 }));
    const auto lines = log.linesAt ("warning", "tags");
    // One warning for each of the three rejected values; the accepted album peak logs nothing.
    ASSERT_EQ (lines.size(), 3);
    EXPECT_TRUE (lines[0].endsWith ("Ignored REPLAYGAIN_TRACK_GAIN \"abc dB\" (not a believable value) in "
                                    + file.getFullPathName())) << lines[0];
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("REPLAYGAIN_ALBUM_GAIN \"+90 dB\""));
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("REPLAYGAIN_TRACK_PEAK \"NaN\""));
}
} // namespace
} // namespace zelvo

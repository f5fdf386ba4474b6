/*
 * Tests reading and writing song tags for every format that `test::standardRecipes` describes.
 * Files come from `copyFixture`, and results are checked against TagLib's raw property map
 * (`rawValue`, `setRawProperties`) and against ffprobe. Most tests run once per recipe through the
 * `EveryFormat` fixture, whose temporary folder lasts for one test. `runWithoutWriteAccess` forks
 * a child that drops root privileges so that read-only files really refuse writes. Tests of
 * file-type detection, number parsing and concurrent first use end the file.
 */
#include "AudioFixtures.h"

#include "metadata/TagFile.h"
#include "metadata/AudioFileTypes.h"
#include "metadata/Tags.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <grp.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelvo
{
namespace
{
using test::AudioRecipe;

std::string nameOf (const ::testing::TestParamInfo<AudioRecipe>& info)
{
    // gtest test names may hold only letters, digits and underscores, so each recipe's name must
    // keep to those.
    return info.param.name.toStdString();
}

// The raw property map of a file as TagLib sees it, for checking what was
// stored rather than what the reader makes of it.
juce::String rawValue (const juce::File& file, const char* key)
{
    // Opened without audio properties, since only the stored keys matter here.
    const auto map = TagFile (file, false).properties();
    const auto found = map.find (key);
    if (found == map.end())
        return "<absent>";
    // Several values for one key come back joined by ";", and a missing key comes back as
    // "<absent>" so that it can be told from an empty value.
    return juce::String::fromUTF8 (found->second.toString (";").toCString (true));
}

using RawValues = std::map<std::string, std::vector<std::string>>;

void setRawProperties (const juce::File& file, const RawValues& values)
{
    TagFile opened (file, false);
    ASSERT_TRUE (opened.isOpen());
    auto map = opened.properties();
    for (const auto& [key, list] : values)
    {
        TagLib::StringList strings;
        for (const auto& value : list)
            strings.append (TagLib::String (value, TagLib::String::UTF8));
        // Replaces only the listed keys and keeps the rest of the map. An empty list leaves the
        // key with no value.
        map.replace (key, strings);
    }
    opened.setProperties (map);
    ASSERT_TRUE (opened.save());
}

SongTags fullTags()
{
    SongTags tags;
    // UTF-8 text with a diaeresis, an en dash and CJK characters, so each format's text encoding
    // gets exercised.
    tags.title = juce::String::fromUTF8 ("Zo\xc3\xab \xe2\x80\x93 \xe6\x9d\xb1\xe4\xba\xac");
    tags.artist = "New Artist";
    tags.albumArtist = "New Album Artist";
    tags.album = "New Album";
    tags.genre = "Bossa Nova";
    tags.composer = "New Composer";
    tags.comment = "A comment, with punctuation!";
    tags.year = 1987;
    tags.trackNo = 7;
    tags.discNo = 2;
    return tags;
}

class EveryFormat : public ::testing::TestWithParam<AudioRecipe>
{
protected:
    test::TempFolder temp;
};

// One instance per standard recipe, each named by nameOf.
INSTANTIATE_TEST_SUITE_P (Tags, EveryFormat, ::testing::ValuesIn (test::standardRecipes()), nameOf);

TEST_P (EveryFormat, ReadsTagsAndAudioPropertiesOfAFileMadeElsewhere)
{
    const auto& recipe = GetParam();
    const auto file = copyFixture (recipe, temp.path());

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));

    if (recipe.extension == ".aac")
    {
        // A raw AAC stream as encoders make it has no tag at all.
        EXPECT_EQ (tags.title, "");
        EXPECT_EQ (tags.year, 0);
    }
    else
    {
        EXPECT_EQ (tags.title, test::fixtureTags::title);
        EXPECT_EQ (tags.artist, test::fixtureTags::artist);
        EXPECT_EQ (tags.album, test::fixtureTags::album);
        EXPECT_EQ (tags.genre, test::fixtureTags::genre);
        // FFmpeg's ASF writer keeps the date under a name of its own, not WM/Year.
        EXPECT_EQ (tags.year, recipe.extension == ".wma" ? 0 : 2003);
        EXPECT_EQ (tags.trackNo, 3);
    }

    EXPECT_NEAR (tags.duration, 0.25, 0.06);
    EXPECT_EQ (tags.sampleRate, recipe.sampleRate);
    EXPECT_EQ (tags.channels, recipe.channels);
    EXPECT_GT (tags.bitrate, 0);
    EXPECT_FALSE (tags.hasPicture);
}

TEST_P (EveryFormat, WrittenTagsReadBackAndOtherToolsSeeThem)
{
    const auto file = copyFixture (GetParam(), temp.path());
    SongTags before;
    ASSERT_TRUE (readTags (file, before));

    const auto written = fullTags();
    ASSERT_TRUE (writeTags (file, written));

    SongTags after;
    ASSERT_TRUE (readTags (file, after));
    EXPECT_EQ (after.title, written.title);
    EXPECT_EQ (after.artist, written.artist);
    EXPECT_EQ (after.albumArtist, written.albumArtist);
    EXPECT_EQ (after.album, written.album);
    EXPECT_EQ (after.genre, written.genre);
    EXPECT_EQ (after.composer, written.composer);
    EXPECT_EQ (after.comment, written.comment);
    EXPECT_EQ (after.year, 1987);
    EXPECT_EQ (after.trackNo, 7);
    EXPECT_EQ (after.discNo, 2);
    // Rewriting tags must not change the decoded length or stream format.
    EXPECT_DOUBLE_EQ (after.duration, before.duration);
    EXPECT_EQ (after.sampleRate, before.sampleRate);
    EXPECT_EQ (after.channels, before.channels);

    const auto probed = test::probeTags (file);
    EXPECT_EQ (probed["album"], written.album) << probed.getDescription();
    EXPECT_EQ (probed["genre"], written.genre) << probed.getDescription();
    // FFmpeg's ASF writer also stores the title as an extra attribute of its
    // own, which its reader prefers; that stale copy is not ours to touch.
    if (GetParam().extension != ".wma")
    {
        EXPECT_EQ (probed["title"], written.title) << probed.getDescription();
    }

    // Writing empty fields and zero numbers takes the values out again.
    ASSERT_TRUE (writeTags (file, SongTags()));
    SongTags cleared;
    ASSERT_TRUE (readTags (file, cleared));
    for (const auto& text : { cleared.title, cleared.artist, cleared.albumArtist, cleared.album,
                              cleared.genre, cleared.composer, cleared.comment })
        EXPECT_EQ (text, "");
    EXPECT_EQ (cleared.year, 0);
    EXPECT_EQ (cleared.trackNo, 0);
    EXPECT_EQ (cleared.discNo, 0);
    // Duration is compared with the value before any write, so two rewrites must not move the
    // audio.
    EXPECT_DOUBLE_EQ (cleared.duration, before.duration);
}

TEST_P (EveryFormat, WritingChangesOnlyItsOwnPropertiesAndDropsTotals)
{
    const auto file = copyFixture (GetParam(), temp.path());
    // Totals, a full date, a genre and lyrics are stored straight into the raw map, so the effect
    // of a later write on each can be seen.
    setRawProperties (file, { { "TRACKNUMBER", { "3/12" } }, { "DISCNUMBER", { "1/2" } },
                              { "DATE", { "2003-05-01" } }, { "GENRE", { "Jazz" } },
                              { "LYRICS", { "Words to sing" } } });

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_EQ (tags.lyrics, "") << "lyrics are read only when asked for";
    // The third argument asks for lyrics as well, and the second read fills the same struct again.
    ASSERT_TRUE (readTags (file, tags, true));
    EXPECT_EQ (tags.lyrics, "Words to sing");
    EXPECT_EQ (tags.discNo, 1);

    tags.title = "Changed";
    tags.genre = {};
    tags.year = 0;
    tags.lyrics = "Lyrics are never written";
    ASSERT_TRUE (writeTags (file, tags));

    EXPECT_EQ (rawValue (file, "TITLE"), "Changed");
    // The totals "/12" and "/2" are gone after the write, while track and disc numbers stay.
    EXPECT_EQ (rawValue (file, "TRACKNUMBER"), "3");
    EXPECT_EQ (rawValue (file, "DISCNUMBER"), "1");
    // An empty genre and a zero year remove the stored GENRE and DATE values.
    EXPECT_EQ (rawValue (file, "GENRE"), "<absent>");
    EXPECT_EQ (rawValue (file, "DATE"), "<absent>");
    // Lyrics set in the struct are not written, so the value stored in the raw map survives.
    EXPECT_EQ (rawValue (file, "LYRICS"), "Words to sing");
}

// Runs `attempt` where the file is read-only for real: as root, permissions
// do not stop writes, so it runs in a child process that has given up root.
// Nothing when that cannot be arranged.
std::optional<int> runWithoutWriteAccess (const juce::File& file, const std::function<int()>& attempt)
{
    // Without the read-only flag there is nothing to test, so the caller skips.
    if (! file.setReadOnly (true))
        return std::nullopt;
    if (::geteuid() != 0)
        return attempt();

    // The unprivileged user still has to reach the file to read it.
    ::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
    const pid_t child = ::fork();
    if (child == 0)
    {
        const uid_t nobody = 65534;
        // Groups are dropped first and the user id last, because once the user id is no longer
        // root the process cannot change groups or gid any more. Exit code 100 marks a failed
        // drop.
        if (::setgroups (0, nullptr) != 0 || ::setgid (nobody) != 0 || ::setuid (nobody) != 0)
            ::_exit (100);
        ::_exit (attempt());
    }
    const auto status = test::reapChild (child, 120000);
    if (! status)
        return -1; // hung, and killed: a failure, not a reason to skip
    // The child's own failure to drop privileges means a skip, not a test failure.
    if (*status == 100)
        return std::nullopt;
    // Any other exit code is what `attempt` returned, so the lambda's results must fit in 0 to
    // 255.
    return status;
}

TEST_P (EveryFormat, ReadOnlyFileRefusesEveryWriteAndStaysUntouched)
{
    const auto file = copyFixture (GetParam(), temp.path());
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    enum Outcome { refused, unreadable, written };
    const auto picture = EmbeddedPicture { test::makeImage ("red", "mjpeg"), "image/jpeg" };
    const auto outcome = runWithoutWriteAccess (file, [&]
    {
        SongTags tags;
        if (! readTags (file, tags))
            return (int) unreadable;
        // The || stops at the first write that succeeds, and one success is already enough to fail
        // the test.
        const bool anyWritten = writeTags (file, fullTags()) || writeEmbeddedPicture (file, picture)
                                || writeEmbeddedPicture (file, std::nullopt);
        return (int) (anyWritten ? written : refused);
    });
    if (! outcome.has_value())
        GTEST_SKIP() << "cannot make a file read-only here: running as root and unable to drop to an unprivileged user";

    // A file that cannot even be read counts as a failure too, since reading needs no write
    // access.
    EXPECT_EQ (*outcome, refused) << "0 refused, 1 could not even read, 2 written, -1 hung";
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    // The bytes are compared as well as the results, so a partial write that still reports failure
    // is caught.
    EXPECT_TRUE (after == before);
}

TEST_P (EveryFormat, FileThatIsNotMusicGivesNothingAndIsNotWritten)
{
    // Runs once with text and once with an empty file, each named with the recipe's extension.
    for (const juce::String contents : { "These are words, not music. There is no sound in them at all.", "" })
    {
        const auto file = temp.file ("not-music" + GetParam().extension);
        ASSERT_TRUE (file.replaceWithText (contents));

        SongTags tags;
        // Values preset before the failed read must come out unchanged, so a failed read leaves
        // the struct alone.
        tags.title = "kept";
        tags.duration = 12.5;
        EXPECT_FALSE (readTags (file, tags, true)) << contents;
        EXPECT_EQ (tags.title, "kept");
        EXPECT_EQ (tags.duration, 12.5);
        EXPECT_FALSE (readEmbeddedPicture (file).has_value());
        EXPECT_FALSE (writeTags (file, fullTags()));
        EXPECT_FALSE (writeEmbeddedPicture (file, std::nullopt));
        // The refused writes must leave the text exactly as it was.
        EXPECT_EQ (file.loadFileAsString(), contents);
    }

    const auto missing = temp.file ("missing" + GetParam().extension);
    SongTags tags;
    EXPECT_FALSE (readTags (missing, tags));
    EXPECT_FALSE (writeTags (missing, fullTags()));
    // A failed write must not create the missing file.
    EXPECT_FALSE (missing.exists());
}

TEST (SupportedAudioFile, JudgesByTheLowerCasedExtensionAlone)
{
    const std::pair<const char*, bool> cases[] = {
        { "a.mp3", true },   { "a.MP3", true },  { "a.wav", true },  { "a.aif", true },   { "a.AIFF", true },
        { "a.Flac", true },  { "a.ogg", true },  { "a.m4a", true },  { "a.aac", true },   { "a.alac", true },
        { "a.wma", true },   { "a.opus", true },  { "a.WV", true },   { "a.mka", true },   { "a.DSF", true },
        { "a.OGA", true },   { "a.spx", true },  { "a.webm", true }, { "a.mp4", false },  { "a.mkv", false },
        { "a.APE", true },   { "a.shn", true },
        { "noextension", false },
        { "a.mp3.txt", false }, { "folder.mp3/notes", false }, { "a.", false },
    };
    for (const auto& [name, supported] : cases)
        EXPECT_EQ (isSupportedAudioFile (juce::File ("/music").getChildFile (name)), supported) << name;
}

// The desktop entry offers ZELVO for exactly the types the library takes.
TEST (SupportedAudioFile, TheDesktopEntryNamesEveryTypeOfTheTable)
{
    const auto entry = juce::File (ZELVO_SOURCE_DIR).getChildFile ("resources/zelvo.desktop").loadFileAsString();
    juce::String listed;
    for (const auto& line : juce::StringArray::fromLines (entry))
        if (line.startsWith ("MimeType="))
            listed = line.fromFirstOccurrenceOf ("=", false, false);
    // The entry must list the table's MIME types in the same order, with the trailing ";" that
    // desktop entry lists end with.
    EXPECT_EQ (listed, AudioFileTypes::mimeTypes().joinIntoString (";") + ";");
}

TEST (ReadTags, NumbersAreReadFromTheirTexts)
{
    struct Case
    {
        const char* date;
        const char* track;
        const char* disc;
        int year, trackNo, discNo;
    };
    const Case cases[] = {
        { "2003-05-01", "3/12", "1/2", 2003, 3, 1 },
        { "May 2003", "03", "1", 0, 3, 1 },
        { "1999", " 7 / 9", "2/2", 1999, 7, 2 },
        { "87", "/5", "", 87, 0, 0 },
        { "20a3", "x", "0", 20, 0, 0 },
        { "", "99999999999", " 4", 0, 0, 4 },
    };

    test::TempFolder temp;
    const auto file = copyFixture (test::standardRecipe (".flac"), temp.path());
    for (const auto& c : cases)
    {
        // The same file is overwritten for each case, so every key is set again each time.
        setRawProperties (file, { { "DATE", { c.date } }, { "TRACKNUMBER", { c.track } }, { "DISCNUMBER", { c.disc } } });
        SongTags tags;
        ASSERT_TRUE (readTags (file, tags));
        EXPECT_EQ (tags.year, c.year) << c.date;
        EXPECT_EQ (tags.trackNo, c.trackNo) << c.track;
        EXPECT_EQ (tags.discNo, c.discNo) << c.disc;
    }
}

TEST (ReadTags, TextsAreTheFirstValueUntrimmed)
{
    test::TempFolder temp;
    const auto file = copyFixture (test::standardRecipe (".flac"), temp.path());
    setRawProperties (file, { { "TITLE", { "" } }, { "ARTIST", { "First", "Second" } },
                              { "COMMENT", { "  padded  " } }, { "COMPOSER", {} } });

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_EQ (tags.title, "");
    EXPECT_EQ (tags.artist, "First");
    EXPECT_EQ (tags.comment, "  padded  ");
    EXPECT_EQ (tags.composer, "");
}

TEST (ReadTags, ManyThreadsReadAtOnceFromTheFirstCall)
{
    test::TempFolder temp;
    std::vector<juce::File> files;
    for (const auto& recipe : test::standardRecipes())
        files.push_back (copyFixture (recipe, temp.path(), recipe.name));

    // Nothing has opened a file in this process yet, so the threads also race
    // to set up TagLib's extra file types.
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t]
        {
            for (int round = 0; round < 10; ++round)
                for (size_t i = 0; i < files.size(); ++i)
                {
                    // Each thread starts at a different file, so several formats are being opened
                    // at the same moment.
                    const auto& file = files[(i + (size_t) t) % files.size()];
                    SongTags tags;
                    // The raw AAC fixture carries no tag, so it is the only file without the
                    // fixture title.
                    const bool expectTitle = ! file.hasFileExtension (".aac");
                    // Any failed read, wrong title, missing sample rate or unexpected picture
                    // counts as a failure. The counter is atomic because all four threads add to
                    // it.
                    if (! readTags (file, tags) || (tags.title == test::fixtureTags::title) != expectTitle
                        || tags.sampleRate <= 0 || readEmbeddedPicture (file).has_value())
                        ++failures;
                }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (failures.load(), 0);
}
} // namespace
} // namespace zelvo

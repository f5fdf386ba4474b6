/*
 * Tests `readSyncedLyrics`, which turns ID3v2 SYLT frames in an MP3 into LRC text with one
 * "[mm:ss.xx]line" per entry. `addSyltFrames` uses TagLib directly to put the frames of each case
 * into a fresh copy of the standard MP3 fixture. The reader must then choose which frame to use
 * and format its entries. A second test checks that only files with an .mp3 extension, in any
 * case, are looked at.
 */
#include "AudioFixtures.h"

#include "metadata/Tags.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <id3v2tag.h>
#include <mpegfile.h>
#include <synchronizedlyricsframe.h>

namespace zelvo
{
namespace
{
using Sylt = TagLib::ID3v2::SynchronizedLyricsFrame;

struct SyltFrame
{
    Sylt::TimestampFormat format;
    // Pairs of timestamp and UTF-8 text, kept in the given order and not sorted.
    std::vector<std::pair<unsigned int, const char*>> entries;
};

void addSyltFrames (const juce::File& file, const std::vector<SyltFrame>& frames)
{
    // Opened without reading audio properties, because only the tag is changed.
    TagLib::MPEG::File mpeg (file.getFullPathName().toRawUTF8(), false);
    ASSERT_TRUE (mpeg.isValid());
    auto* tag = mpeg.ID3v2Tag (true);
    for (const auto& frame : frames)
    {
        // The tag takes ownership of each frame passed to addFrame, so nothing here deletes it.
        auto* sylt = new Sylt (TagLib::String::UTF8);
        sylt->setLanguage ("eng");
        sylt->setType (Sylt::Lyrics);
        sylt->setTimestampFormat (frame.format);
        Sylt::SynchedTextList entries;
        for (const auto& [time, text] : frame.entries)
            entries.append (Sylt::SynchedText (time, TagLib::String (text, TagLib::String::UTF8)));
        sylt->setSynchedText (entries);
        tag->addFrame (sylt);
    }
    ASSERT_TRUE (mpeg.save());
}

TEST (SyncedLyrics, MillisecondFramesBecomeLrcLines)
{
    const auto ms = Sylt::AbsoluteMilliseconds;
    const auto mpegFrames = Sylt::AbsoluteMpegFrames;
    struct Case
    {
        const char* name;
        std::vector<SyltFrame> frames;
        const char* lrc;
    };
    const std::vector<Case> cases {
        { "times and trimming",
          { { ms, { { 65300, "Hello" }, { 0, "  Start \t" }, { 999, "Almost" }, { 6000000, "Late" } } } },
          "[01:05.30]Hello\n[00:00.00]Start\n[00:00.99]Almost\n[100:00.00]Late\n" },
        { "utf-8 text", { { ms, { { 1000, "Zo\xc3\xab \xe6\x9d\xb1\xe4\xba\xac" } } } },
          "[00:01.00]Zo\xc3\xab \xe6\x9d\xb1\xe4\xba\xac\n" },
        { "only mpeg-frame stamps", { { mpegFrames, { { 100, "Frames" } } } }, "" },
        { "mpeg frames before milliseconds",
          { { mpegFrames, { { 100, "Frames" } } }, { ms, { { 1500, "Used" } } } }, "[00:01.50]Used\n" },
        { "an empty frame is passed over", { { ms, {} }, { ms, { { 2000, "Second frame" } } } }, "[00:02.00]Second frame\n" },
        { "the first frame wins", { { ms, { { 1000, "First" } } }, { ms, { { 2000, "Second" } } } }, "[00:01.00]First\n" },
        { "no frames", {}, "" },
    };

    test::TempFolder temp;
    for (const auto& c : cases)
    {
        // Each case gets its own copy named after it, so frames from earlier cases never pile up.
        const auto file = copyFixture (test::standardRecipe (".mp3"), temp.path(), c.name);
        addSyltFrames (file, c.frames);
        EXPECT_EQ (readSyncedLyrics (file), juce::String::fromUTF8 (c.lrc)) << c.name;
    }
}

TEST (SyncedLyrics, OnlyFilesNamedMp3AreLookedAt)
{
    test::TempFolder temp;
    const auto file = copyFixture (test::standardRecipe (".mp3"), temp.path());
    addSyltFrames (file, { { Sylt::AbsoluteMilliseconds, { { 500, "Line" } } } });

    // The upper-case .MP3 still counts, while .mp2 and .aac copies with the same SYLT frame give
    // nothing.
    const std::pair<const char*, bool> names[] = { { "upper.MP3", true }, { "other.mp2", false }, { "other.aac", false } };
    for (const auto& [name, read] : names)
    {
        const auto renamed = temp.file (name);
        ASSERT_TRUE (file.copyFileTo (renamed));
        EXPECT_EQ (readSyncedLyrics (renamed), read ? "[00:00.50]Line\n" : "") << name;
    }

    const auto notMusic = temp.file ("words.mp3");
    ASSERT_TRUE (notMusic.replaceWithText ("no tag and no sound"));
    // A text file and a missing path both give an empty string rather than a failure.
    EXPECT_EQ (readSyncedLyrics (notMusic), "");
    EXPECT_EQ (readSyncedLyrics (temp.file ("missing.mp3")), "");
}
} // namespace
} // namespace zelvo

/*
 * Opens disc images through CdDrive and CdDiscSource, written as bin/cue or cdrdao sheets with
 * known audio. The tests check that the table of contents, the CD-Text and the read-back audio
 * match what was written. They also cover a data track after a session gap, sectors lost after the
 * table was read, and an image that does not exist.
 */
#include "cd/CdDiscSource.h"
#include "cd/CdDrive.h"
#include "cd/DiscImages.h"
#include "support/TempFolder.h"
#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// readAll sizes the buffer as sectors times samplesPerSector and stores readAudio's return value,
// the count of unreadable sectors, in the out parameter. The callback always returns false.
std::vector<int16_t> readAll (CdDrive& drive, int start, int sectors, int& unreadable)
{
    std::vector<int16_t> samples ((size_t) sectors * DiscSource::samplesPerSector);
    unreadable = drive.readAudio (start, sectors, samples.data(), [] { return false; });
    return samples;
}

TEST (CdDriveImage, BinCueGivesTheTableAndTheExactAudio)
{
    test::TempFolder folder;
    std::vector<test::ImageTrack> tracks (3);
    tracks[0].audio = test::sectorAudio (40, 1);
    tracks[1].audio = test::sectorAudio (33, 2);
    tracks[2].audio = test::sectorAudio (57, 3);
    const auto cue = test::writeBinCue (folder.path(), tracks);

    CdDrive drive (cue.getFullPathName(), CdDrive::Kind::bincue);
    ASSERT_TRUE (drive.isOpen());
    EXPECT_TRUE (drive.isMediaPresent());
    const auto toc = drive.readToc();
    ASSERT_EQ (toc.tracks.size(), 3u);
    EXPECT_EQ (toc.firstTrack, 1);
    EXPECT_EQ (toc.lastTrack, 3);
    // Track starts build up from the lengths: 40, then 40+33=73, with the lead-out at 73+57=130.
    EXPECT_EQ (toc.tracks[1].start, 40);
    EXPECT_EQ (toc.tracks[2].start, 73);
    EXPECT_EQ (toc.leadOut, 130);

    for (int t = 0; t < 3; ++t)
    {
        // -2 differs from both 0 and the -1 given for a closed drive, so a value left unset would
        // be caught.
        int unreadable = -2;
        const auto audio = readAll (drive, toc.tracks[(size_t) t].start, toc.trackSectors (t), unreadable);
        EXPECT_EQ (unreadable, 0);
        EXPECT_EQ (audio, tracks[(size_t) t].audio) << "track " << t + 1;
    }
}

TEST (CdDriveImage, AudioBeforeADataSessionEndsAGapEarlier)
{
    test::TempFolder folder;
    std::vector<test::ImageTrack> tracks (3);
    tracks[0].audio = test::sectorAudio (20, 1);
    // The second track is sessionGap+30 sectors long. Because a data track follows, its end is
    // moved back by sessionGap, which leaves 30 sectors.
    tracks[1].audio = test::sectorAudio (DiscToc::sessionGap + 30, 2);
    tracks[2].dataSectors = 10;
    const auto cue = test::writeBinCue (folder.path(), tracks);

    CdDrive drive (cue.getFullPathName(), CdDrive::Kind::bincue);
    const auto toc = drive.readToc();
    ASSERT_EQ (toc.tracks.size(), 3u);
    EXPECT_TRUE (toc.tracks[1].audio);
    EXPECT_FALSE (toc.tracks[2].audio);
    EXPECT_EQ (toc.trackEnd (1), toc.tracks[2].start - DiscToc::sessionGap);
    EXPECT_EQ (toc.trackSectors (1), 30);
    // The data track is not counted.
    EXPECT_EQ (toc.audioTrackCount(), 2);
}

TEST (CdDriveImage, CdrdaoTocCarriesCdTextAndAudio)
{
    test::TempFolder folder;
    std::vector<test::ImageTrack> tracks (2);
    tracks[0].audio = test::sectorAudio (30, 4);
    tracks[0].title = "First Light";
    tracks[0].performer = "The Band";
    tracks[1].audio = test::sectorAudio (25, 5);
    tracks[1].title = "Second Song";
    tracks[1].performer = "Guest Singer";
    const auto sheet = test::writeCdrdaoToc (folder.path(), tracks, "Some Album", "The Band");

    CdDiscSource source (sheet.getFullPathName(), CdDrive::Kind::cdrdao);
    const auto toc = source.readToc();
    ASSERT_EQ (toc.tracks.size(), 2u);
    EXPECT_EQ (toc.tracks[1].start, 30);

    const auto text = source.readCdText();
    // Index 0 holds the disc's own fields, and index n holds track n's.
    EXPECT_EQ (text.title (0), "Some Album");
    EXPECT_EQ (text.performer (0), "The Band");
    EXPECT_EQ (text.title (1), "First Light");
    EXPECT_EQ (text.performer (2), "Guest Singer");

    std::vector<int16_t> audio ((size_t) 25 * DiscSource::samplesPerSector);
    // Track 2 starts at sector 30, right after the 30 sectors of track 1.
    EXPECT_EQ (source.readAudio (30, 25, audio.data(), [] { return false; }), 0);
    EXPECT_EQ (audio, tracks[1].audio);
}

TEST (CdDriveImage, UnreadableSectorsBecomeCountedSilence)
{
    test::TempFolder folder;
    std::vector<test::ImageTrack> tracks (1);
    tracks[0].audio = test::sectorAudio (50, 6);
    const auto cue = test::writeBinCue (folder.path(), tracks);

    CdDrive drive (cue.getFullPathName(), CdDrive::Kind::bincue);
    ASSERT_EQ (drive.readToc().leadOut, 50);
    // The image loses its last 12 sectors after the table was read, as a
    // scratched disc would fail to give them.
    {
        juce::FileOutputStream bin (folder.file ("disc.bin"));
        // Truncating at sector 38 keeps 38 of the 50 sectors.
        bin.setPosition (38 * DiscSource::bytesPerSector);
        bin.truncate();
    }

    int unreadable = -2;
    // Sectors 30 to 49: 30 to 37 are still present (8 sectors), and 38 to 49 are gone (12
    // sectors).
    const auto audio = readAll (drive, 30, 20, unreadable);
    EXPECT_EQ (unreadable, 12);
    const auto* expected = tracks[0].audio.data() + 30 * DiscSource::samplesPerSector;
    EXPECT_TRUE (std::equal (audio.begin(), audio.begin() + 8 * DiscSource::samplesPerSector, expected));
    // The unreadable sectors come back as zero samples instead of stale buffer contents.
    EXPECT_TRUE (std::all_of (audio.begin() + 8 * DiscSource::samplesPerSector, audio.end(), [] (int16_t s) { return s == 0; }));
}

TEST (CdDriveImage, MissingImageIsNoDisc)
{
    CdDrive drive ("/nonexistent/disc.cue", CdDrive::Kind::bincue);
    EXPECT_FALSE (drive.isOpen());
    EXPECT_TRUE (drive.readToc().isEmpty());
    std::vector<int16_t> audio (DiscSource::samplesPerSector);
    // A drive that failed to open gives -1 instead of a sector count.
    EXPECT_EQ (drive.readAudio (0, 1, audio.data(), [] { return false; }), -1);
}
} // namespace
} // namespace zelvo

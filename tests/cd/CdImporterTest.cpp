/*
 * Runs CdImporter end to end against TestDisc, which wraps a FileDiscSource built from three WAV
 * files in a temporary folder. The test can hold reads from a given sector, make reads fail,
 * report sectors as unreadable, or hand back a different TOC. Each import test builds a job with
 * ImportFixture::job, starts the importer, and polls outcome() until it is ready. It then checks
 * the written files, their names and tags, the messages, any leftover .part files, and the eject
 * and release counts. The ImportNames tests call the name-cleaning and file-naming helpers
 * directly.
 */
#include "cd/CdImporter.h"
#include "cd/DiscImages.h"
#include "cd/FileDiscSource.h"
#include "cd/ImportNames.h"
#include "decode/AudioReaderFactory.h"
#include "metadata/TagFile.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include <gtest/gtest.h>
#include <atomic>

namespace zelvo
{
namespace
{
/** A virtual disc whose reads can be held, failed or damaged by the test. */
class TestDisc : public DiscSource
{
public:
    // Tracks come from the given files in the order FileDiscSource reads them.
    explicit TestDisc (const juce::Array<juce::File>& files) : disc (files) {}

    // When swapped is set, an empty TOC comes back, so it can no longer equal the TOC the importer
    // was built with.
    DiscToc readToc() override { return swapped ? DiscToc {} : disc.readToc(); }
    CdText readCdText() override { return {}; }
    // Every call adds to reads. A call that starts at or past holdFromSector adds to heldReads,
    // then sleeps in 2 ms steps until the hold is cleared or a stop is asked for. The return value
    // is the number of sectors to treat as unreadable, taken from the unreadableLeft budget. For
    // example, with a budget of 150, a 100-sector read returns 100 and leaves 50; the next read
    // returns at most 50, and later reads return 0.
    int readAudio (int first, int count, int16_t* samples, const StopCheck& shouldStop) override
    {
        ++reads;
        // heldReads goes up before the wait starts, so a test that polls it knows the importer is
        // now blocked inside this read.
        if (holdFromSector >= 0 && first >= holdFromSector)
            ++heldReads;
        while (holdFromSector >= 0 && first >= holdFromSector && ! shouldStop())
            juce::Thread::sleep (2);
        // This is checked again after the wait, so a stop that arrives during a hold returns 0
        // before any samples are written.
        if (shouldStop())
            return 0;
        // A return of -1 is how this source signals that the disc has gone.
        if (vanish)
            return -1;
        // The samples are always filled with the real audio; only the returned count marks sectors
        // as unreadable.
        disc.readAudio (first, count, samples, shouldStop);
        const int lost = std::min (count, unreadableLeft.load());
        unreadableLeft -= lost;
        return lost;
    }
    void release() override { ++releases; }
    void eject() override { ++ejects; }

    FileDiscSource disc;
    // These are atomics because the test thread sets them while the importer's reads check them
    // inside the wait loop.
    std::atomic<int> holdFromSector { -1 }, heldReads { 0 };
    std::atomic<bool> vanish { false }, swapped { false };
    // The tests read these counters to see how many reads, releases and ejects the importer made.
    std::atomic<int> reads { 0 }, releases { 0 }, ejects { 0 }, unreadableLeft { 0 };
};

// Each test gets a fresh temporary folder with a wavs folder as the disc and a library folder as
// the import target.
struct ImportFixture : ::testing::Test
{
    test::TempFolder folder;
    juce::File wavs = folder.file ("wavs");
    juce::File library = folder.file ("library");
    // This keeps each track's interleaved samples so decoded output can be compared sample by
    // sample.
    std::vector<std::vector<int16_t>> audio;

    void SetUp() override
    {
        wavs.createDirectory();
        library.createDirectory();
        for (int t = 0; t < 3; ++t)
        {
            // Tracks are 60, 70 and 200 sectors long, with seeds 0 to 2. Removing 200 samples (100
            // stereo frames) leaves the last sector of each track partly filled.
            audio.push_back (test::sectorAudio (t == 2 ? 200 : 60 + 10 * t, t));
            // A track need not fill its last sector.
            audio.back().resize (audio.back().size() - 2 * 100);
            // The names track0 to track2 set the order of the tracks on the virtual disc.
            ASSERT_TRUE (test::writeCdWav (wavs.getChildFile ("track" + juce::String (t) + ".wav"), audio.back()));
        }
    }

    // A shared_ptr lets the test keep reading the counters after it hands the source to
    // CdImporter.
    std::shared_ptr<TestDisc> disc() { return std::make_shared<TestDisc> (FileDiscSource::filesOfFolder (wavs)); }

    // The fields are chosen to exercise edge cases. The genre has spaces to test trimming. The
    // colon in the second title tests name cleaning. The empty third title tests the "Track 3"
    // fallback, and empty artists test the fallback to the album artist. Each track entry is used
    // as TOC index, track number, title and artist.
    ImportJob job (CdFormat format = CdFormat::flac)
    {
        ImportJob j;
        j.album = "Some Album";
        j.albumArtist = "Some Artist";
        j.genre = " Rock ";
        j.year = 2001;
        j.format = format;
        j.folder = library;
        j.ejectWhenDone = true;
        j.tracks = { { 0, 1, "First", "" }, { 1, 2, "Second: Part", "Guest" }, { 2, 3, "", "" } };
        j.cover = EmbeddedPicture { juce::MemoryBlock ("\x89PNG\r\n\x1a\n0000", 12), "image/png" };
        return j;
    }

    // The poll waits up to 60000 ms and uses EXPECT, so after a timeout the unfinished outcome is
    // still returned and later assertions report the failure.
    CdImporter::Outcome run (CdImporter& importer)
    {
        importer.start();
        EXPECT_TRUE (test::pollUntil ([&] { return importer.outcome().ready; }, 60000));
        return importer.outcome();
    }

    // The search is recursive, so a half-written .part file anywhere under the library is found.
    juce::Array<juce::File> partFiles() const
    {
        return library.findChildFiles (juce::File::findFiles, true, "*.part");
    }
};

TEST_F (ImportFixture, ThreeTracksToFlacNamedTaggedAndExact)
{
    auto source = disc();
    CdImporter importer (source, source->readToc(), job());
    const auto outcome = run (importer);
    ASSERT_EQ (outcome.files.size(), 3) << outcome.messages.joinIntoString ("\n");
    EXPECT_FALSE (outcome.stopped);
    EXPECT_FALSE (outcome.discChanged);
    // ejectWhenDone is set in the job, so a finished run ejects exactly once.
    EXPECT_EQ (source->ejects.load(), 1);
    EXPECT_GE (source->releases.load(), 1);

    const auto album = library.getChildFile ("Some Artist/Some Album");
    EXPECT_EQ (outcome.files[0], album.getChildFile ("01 First.flac"));
    // The colon in "Second: Part" becomes " -" in the file name, while the tag keeps the original
    // title.
    EXPECT_EQ (outcome.files[1], album.getChildFile ("02 Second - Part.flac"));
    EXPECT_EQ (outcome.files[2], album.getChildFile ("03 Track 3.flac"));
    EXPECT_TRUE (partFiles().isEmpty());
    EXPECT_TRUE (outcome.messages[0].startsWith ("Track 1: AccurateRip checksums ")) << outcome.messages[0];

    SongTags tags;
    ASSERT_TRUE (readTags (outcome.files[1], tags));
    EXPECT_EQ (tags.title, "Second: Part");
    EXPECT_EQ (tags.artist, "Guest");
    EXPECT_EQ (tags.albumArtist, "Some Artist");
    EXPECT_EQ (tags.album, "Some Album");
    EXPECT_EQ (tags.genre, "Rock");
    EXPECT_EQ (tags.year, 2001);
    EXPECT_EQ (tags.trackNo, 2);
    // The job sets no disc number, and the tag reads back as 0.
    EXPECT_EQ (tags.discNo, 0);
    ASSERT_TRUE (readTags (outcome.files[2], tags));
    EXPECT_EQ (tags.title, "Track 3");
    // Track 3 has no artist of its own, so it gets the album artist.
    EXPECT_EQ (tags.artist, "Some Artist");
    const auto picture = readEmbeddedPicture (outcome.files[0]);
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->mimeType, "image/png");

    TagFile tagged (outcome.files[0], false, TagFile::Access::reading);
    const auto properties = tagged.properties();
    ASSERT_TRUE (properties.contains ("ACCURATERIPV1"));
    // The ACCURATERIPV1 tag is 8 characters long, and the same text appears in the first track's
    // message.
    EXPECT_EQ (properties["ACCURATERIPV1"].front().size(), 8u);
    EXPECT_TRUE (outcome.messages[0].contains (properties["ACCURATERIPV1"].front().toCString()));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (int t = 0; t < 3; ++t)
    {
        auto reader = createAudioReader (formats, outcome.files[t]);
        ASSERT_NE (reader, nullptr);
        const auto frames = (int) reader->lengthInSamples;
        // Whole sectors: the source's padding is part of the track.
        EXPECT_EQ (frames % DiscSource::framesPerSector, 0);
        std::vector<int> left ((size_t) frames), right ((size_t) frames);
        int* channels[] = { left.data(), right.data() };
        // The reader returns 32-bit ints with the 16-bit sample in the top half, so shifting right
        // by 16 undoes the shift left by 16 in writeCdWav.
        reader->read (channels, 2, 0, frames, false);
        const auto& expected = audio[(size_t) t];
        int wrong = 0;
        for (size_t i = 0; i < (size_t) frames; ++i)
        {
            // Samples beyond the source must be zero. For track 1, the source holds 60*588-100 =
            // 35180 frames, the file holds 35280, and the last 100 frames must be silent.
            const int l = i * 2 < expected.size() ? expected[2 * i] : 0;
            const int r = i * 2 < expected.size() ? expected[2 * i + 1] : 0;
            wrong += (left[i] >> 16) != l || (right[i] >> 16) != r;
        }
        EXPECT_EQ (wrong, 0) << "track " << t + 1;
    }
}

// With disc 2 of 2, file names get a "2-" prefix; the m4a file must also carry the tags, the
// picture and the 44100 Hz rate.
TEST_F (ImportFixture, AacFilesAreTaggedToo)
{
    auto source = disc();
    auto j = job (CdFormat::aac);
    j.discNumber = 2;
    j.discCount = 2;
    CdImporter importer (source, source->readToc(), j);
    const auto outcome = run (importer);
    ASSERT_EQ (outcome.files.size(), 3) << outcome.messages.joinIntoString ("\n");
    EXPECT_EQ (outcome.files[0].getFileName(), "2-01 First.m4a");
    SongTags tags;
    ASSERT_TRUE (readTags (outcome.files[0], tags));
    EXPECT_EQ (tags.album, "Some Album");
    EXPECT_EQ (tags.discNo, 2);
    EXPECT_EQ (tags.sampleRate, 44100);
    EXPECT_TRUE (readEmbeddedPicture (outcome.files[0]).has_value());
}

TEST_F (ImportFixture, AnExistingFileIsNeverReplaced)
{
    const auto album = library.getChildFile ("Some Artist/Some Album");
    album.createDirectory();
    album.getChildFile ("01 First.flac").replaceWithText ("mine");
    auto source = disc();
    auto j = job();
    // Only the first track is imported, to keep the run short.
    j.tracks.resize (1);
    CdImporter importer (source, source->readToc(), j);
    const auto outcome = run (importer);
    ASSERT_EQ (outcome.files.size(), 1);
    // The existing name is taken, so the new file gets " (2)"; the line below checks that the old
    // file's contents are untouched.
    EXPECT_EQ (outcome.files[0].getFileName(), "01 First (2).flac");
    EXPECT_EQ (album.getChildFile ("01 First.flac").loadFileAsString(), "mine");
}

TEST_F (ImportFixture, AFileThatAppearsDuringTheTrackIsNotReplaced)
{
    auto source = disc();
    // A hold from sector 0 blocks the very first read, so the file below appears while the track
    // is still being ripped.
    source->holdFromSector = 0;
    auto j = job();
    j.tracks.resize (1);
    CdImporter importer (source, source->readToc(), j);
    importer.start();
    ASSERT_TRUE (test::pollUntil ([&] { return source->heldReads.load() > 0; }));
    const auto taken = library.getChildFile ("Some Artist/Some Album/01 First.flac");
    taken.replaceWithText ("another program's");
    // Clearing the hold lets the blocked read finish, and the importer has to notice the file that
    // now holds the name.
    source->holdFromSector = -1;
    ASSERT_TRUE (test::pollUntil ([&] { return importer.outcome().ready; }));
    const auto outcome = importer.outcome();
    ASSERT_EQ (outcome.files.size(), 1);
    EXPECT_EQ (outcome.files[0].getFileName(), "01 First (2).flac");
    EXPECT_EQ (taken.loadFileAsString(), "another program's");
}

TEST_F (ImportFixture, StoppingMidTrackLeavesNothingUnfinished)
{
    auto source = disc();
    const auto toc = source->readToc();
    // The hold starts at the second track, so track 1 finishes and track 2 blocks while its .part
    // file is open.
    source->holdFromSector = toc.tracks[1].start;
    CdImporter importer (source, toc, job());
    importer.start();
    ASSERT_TRUE (test::pollUntil ([&] { return source->heldReads.load() > 0; }));
    EXPECT_EQ (partFiles().size(), 1); // the second track is being written
    // The held read's loop checks shouldStop, so this request lets it return.
    importer.requestStop();
    ASSERT_TRUE (test::pollUntil ([&] { return importer.outcome().ready; }));
    const auto outcome = importer.outcome();
    EXPECT_TRUE (outcome.stopped);
    EXPECT_EQ (outcome.files.size(), 1);
    EXPECT_TRUE (partFiles().isEmpty());
    EXPECT_FALSE (library.getChildFile ("Some Artist/Some Album/02 Second - Part.flac").exists());
    // A stopped run does not eject, even though ejectWhenDone is set.
    EXPECT_EQ (source->ejects.load(), 0);
    // No message may mention track 2, which was cut off.
    for (const auto& m : outcome.messages)
        EXPECT_TRUE (m.startsWith ("Track 1: AccurateRip")) << m;
}

TEST_F (ImportFixture, AChangedDiscImportsNothing)
{
    auto source = disc();
    const auto toc = source->readToc();
    // The TOC is read before swapping, so when the importer reads the TOC again it gets an empty
    // one and they differ.
    source->swapped = true;
    CdImporter importer (source, toc, job());
    const auto outcome = run (importer);
    EXPECT_TRUE (outcome.discChanged);
    EXPECT_TRUE (outcome.files.isEmpty());
    EXPECT_EQ (outcome.messages, juce::StringArray ("The disc in the drive isn't the one that was read, so nothing was imported. It's being read now."));
    // Nothing is written, not even the album folder.
    EXPECT_FALSE (library.getChildFile ("Some Artist").exists());
    EXPECT_EQ (source->ejects.load(), 0);
}

TEST_F (ImportFixture, AVanishedDiscEndsTheRunAndSaysSo)
{
    auto source = disc();
    // The first read returns -1, so the run ends during track 1 and no .part file may be left
    // behind.
    source->vanish = true;
    CdImporter importer (source, source->readToc(), job());
    const auto outcome = run (importer);
    EXPECT_TRUE (outcome.files.isEmpty());
    EXPECT_EQ (outcome.messages, juce::StringArray ("The disc was taken out, or the drive disconnected, during track 1."));
    EXPECT_TRUE (partFiles().isEmpty());
}

TEST_F (ImportFixture, UnreadableSectorsAreReportedAsSilence)
{
    auto source = disc();
    // At 75 sectors per second, 150 unreadable sectors come to the 2.0 s given in the message.
    source->unreadableLeft = 150;
    auto j = job();
    // Only TOC index 2 is imported, as track 3, which at 200 sectors is long enough to use up the
    // whole 150-sector budget.
    j.tracks = { { 2, 3, "Long", "" } };
    CdImporter importer (source, source->readToc(), j);
    const auto outcome = run (importer);
    ASSERT_EQ (outcome.files.size(), 1);
    EXPECT_TRUE (outcome.messages.contains ("Track 3: 150 sectors couldn't be read (2.0 s of silence). A scratch or smudge; cleaning the disc may help."))
        << outcome.messages.joinIntoString ("\n");
}

TEST_F (ImportFixture, AFolderThatCannotBeMadeIsReported)
{
    // A plain file with the artist folder's name blocks creating the album folder; the run must
    // end with just that one message.
    library.getChildFile ("Some Artist").replaceWithText ("a file in the way");
    auto source = disc();
    CdImporter importer (source, source->readToc(), job());
    const auto outcome = run (importer);
    EXPECT_TRUE (outcome.files.isEmpty());
    ASSERT_EQ (outcome.messages.size(), 1);
    EXPECT_TRUE (outcome.messages[0].startsWith ("Couldn't create the folder "));
}

TEST_F (ImportFixture, ProgressCoversEverySector)
{
    auto source = disc();
    CdImporter importer (source, source->readToc(), job());
    // trackCount is known as soon as the importer is built, before start().
    EXPECT_EQ (importer.progress().trackCount, 3);
    const auto outcome = run (importer);
    EXPECT_DOUBLE_EQ (importer.progress().fraction, 1.0);
    // currentTrack is 2 for the third of three tracks when the run ends.
    EXPECT_EQ (importer.progress().currentTrack, 2);
}

TEST (ImportNames, CleaningRule)
{
    // Each case shows one rule. "/" and "\" become "-", and ":" becomes " -". Device names such as
    // CON, con.txt and lpt9 get "_" appended, but COM0 does not. Trailing dots, outer spaces, tabs
    // and the characters <>|"?* are removed. A name that ends up empty becomes the fallback.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        { "AC/DC: Live", "AC-DC - Live" },
        { "CON", "CON_" },
        { "con.txt", "con.txt_" },
        { "lpt9", "lpt9_" },
        { "COM0", "COM0" },
        { "?*?*", "Fallback" },
        { "Wait...", "Wait" },
        { "  a<b>c|d\"e  ", "abcde" },
        { "back\\slash", "back-slash" },
        { "tab\there", "tabhere" },
        { "", "Fallback" },
    };
    // The limit of 120 is far above every case, so only the cleaning rules apply here.
    for (const auto& c : cases)
        EXPECT_EQ (importNames::clean (c.in, "Fallback", 120), c.out) << c.in;

    EXPECT_EQ (importNames::clean ("abcdefghij", "F", 5), "abcde");
    // Cutting to 8 leaves "abcd ...", and trimming the trailing dots and space then leaves "abcd".
    EXPECT_EQ (importNames::clean ("abcd ...xyz", "F", 8), "abcd");
    // Characters outside the basic plane count twice.
    EXPECT_EQ (importNames::utf16Length (juce::String (juce::CharPointer_UTF8 ("a\xf0\x9f\x8e\xb5"))), 3);
    // "ab" plus a four-byte UTF-8 character is 4 UTF-16 units, over the limit of 3, so the whole
    // character is dropped rather than split.
    EXPECT_EQ (importNames::clean (juce::String (juce::CharPointer_UTF8 ("ab\xf0\x9f\x8e\xb5")), "F", 3), "ab");
    // A Linux name holds 255 bytes, whatever the character count.
    const auto wide = importNames::clean (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\xbc\xa2"), 120), "F", 120);
    // 120 characters of three UTF-8 bytes each come to 360 bytes, so the cleaned name has to be
    // cut further for it plus ".flac.part" to fit in 255 bytes.
    EXPECT_LE (wide.getNumBytesAsUTF8() + juce::String (".flac.part").length(), 255u);
}

TEST (ImportNames, TrackFileNames)
{
    ImportJob job;
    job.folder = juce::File ("/music");
    job.albumArtist = "A";
    job.album = "B";
    const auto folder = importNames::albumFolder (job);
    // The album folder is the job folder, then the album artist, then the album.
    EXPECT_EQ (folder.getFullPathName(), "/music/A/B");
    job.discNumber = 2;
    job.discCount = 2;
    EXPECT_EQ (importNames::trackFile (job, folder, { 0, 3, "Title", "" }).getFileName(), "2-03 Title.flac");
    job.discNumber = 1;
    job.discCount = 1;
    // With one disc of one, there is no disc prefix, and the track number is padded to two digits.
    EXPECT_EQ (importNames::trackFile (job, folder, { 0, 3, "Title", "" }).getFileName(), "03 Title.flac");
    // A title that cleans down to nothing becomes "Track" plus the track number.
    EXPECT_EQ (importNames::trackFile (job, folder, { 0, 7, "??**", "" }).getFileName(), "07 Track 7.flac");
    job.format = CdFormat::aac;
    EXPECT_EQ (importNames::trackFile (job, folder, { 0, 12, "X", "" }).getFileName(), "12 X.m4a");

    job.albumArtist = "";
    job.album = "";
    // Empty album artist and album fall back to fixed folder names.
    EXPECT_EQ (importNames::albumFolder (job).getFullPathName(), "/music/Unknown artist/Unknown album");
}
} // namespace
} // namespace zelvo

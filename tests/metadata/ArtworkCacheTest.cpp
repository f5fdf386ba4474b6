/*
 * Exercises ArtworkCache, whose get answers at once from memory and otherwise queues a background
 * job; the job's answer arrives as a posted message. A cover therefore appears only after the jobs
 * finish, pending messages are delivered and get is called again, which is the sequence fetch
 * wraps. The cases cover the order in which cover sources win, scaling to the small (160) and
 * large (640) sizes, scaled copies kept as <id>_<pixels>.jpg in the artwork folder, how invalidate
 * and the missing mark interact, eviction from memory, and dropping answers that arrive late. The
 * static helpers findFolderImage, scaleToFit and loadFullCover are checked directly, with no jobs.
 */
#include "ArtworkTestSupport.h"
#include "AudioFixtures.h"

#include "metadata/ArtworkCache.h"
#include "metadata/ArtworkLoading.h"
#include "metadata/FileTimes.h"
#include "metadata/Tags.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelvo
{
namespace
{
using Size = ArtworkCache::Size;

// Four distinct colours, so the centre pixel of a result tells which source supplied it.
const auto red = juce::Colours::red;
const auto green = juce::Colour (0xff00c000);
const auto blue = juce::Colours::blue;
const auto yellow = juce::Colours::yellow;

class ArtworkCacheTest : public ::testing::Test
{
protected:
    // The cache's own folder, created inside the temp folder; one test turns it into a file to
    // make writes fail.
    juce::File artwork() const { return temp.file ("artwork"); }
    juce::File music (const juce::String& relative) const { return temp.file ("music/" + relative); }

    // An MP3 song, with an embedded picture of that colour unless it is transparent.
    juce::File song (const juce::String& folder, juce::Colour picture = juce::Colours::transparentBlack)
    {
        // The folder must exist before the fixture is copied into it as "song". No picture is
        // embedded when the colour is transparent, which the default asks for.
        music (folder).createDirectory();
        const auto file = test::copyFixture (test::standardRecipe (".mp3"), music (folder), "song");
        if (! picture.isTransparent())
            EXPECT_TRUE (writeEmbeddedPicture (file, EmbeddedPicture { test::encodedImage (40, 40, picture), "image/png" }));
        return file;
    }

    // Asks until the job has answered; the image, or null when it came back missing.
    static juce::Image fetch (ArtworkCache& cache, juce::int64 id, const juce::File& file, Size size)
    {
        // The first get starts a job, or already returns the image if it is in memory. The wait
        // ends on either a valid image or no jobs left, so a missing cover ends the wait too.
        auto image = cache.get (id, file.getFullPathName(), size);
        test::waitUntil ([&] { return image.isValid() || cache.jobsInFlight() == 0; });
        test::deliverPendingMessages(); // the finished job's answer
        return cache.get (id, file.getFullPathName(), size);
    }

    // Leaves answers undelivered, so a test can act in the gap between a job finishing and the
    // cache receiving its result.
    static void waitForJobs (ArtworkCache& cache)
    {
        // Without running the message loop: results stay posted, undelivered.
        ASSERT_TRUE (test::pollUntil ([&] { return cache.jobsInFlight() == 0; }));
    }

    test::TempFolder temp;
};

struct FolderCase
{
    const char* name;
    std::vector<const char*> files;
    // An empty string here means findFolderImage must return a default juce::File.
    const char* expected; // empty: no folder image
};

TEST_F (ArtworkCacheTest, FolderImageRuleTakesTheFirstListedNameElseTheOneLargeAlbumArt)
{
    // Files are listed in a different order from the rule's own name list, so a win comes from the
    // rule and not from directory order. A large AlbumArt file counts only when it is the single
    // one, and a .gif cover is not accepted.
    const std::vector<FolderCase> cases {
        { "earlier name wins", { "cover.png", "folder.jpg", "album.jpg" }, "folder.jpg" },
        { "whole list in order", { "AlbumArtSmall.jpg", "album.jpg", "folder.png" }, "folder.png" },
        { "last listed name", { "AlbumArtSmall.jpg", "AlbumArt_{X}_Large.jpg" }, "AlbumArtSmall.jpg" },
        { "single large album art", { "AlbumArt_{1234}_Large.jpg", "AlbumArt_{1234}_Small.jpg" }, "AlbumArt_{1234}_Large.jpg" },
        { "two large album arts", { "AlbumArt_{1}_Large.jpg", "AlbumArt_{2}_Large.jpg" }, "" },
        { "names match regardless of case", { "Cover.JPG" }, "Cover.JPG" },
        { "other images do not count", { "scan01.jpg", "back.jpg", "cover.gif" }, "" },
        { "empty folder", {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = temp.file (c.name);
        folder.createDirectory();
        // Empty files are enough, since only the names are matched.
        for (const auto* file : c.files)
            folder.getChildFile (file).create();

        const auto found = ArtworkCache::findFolderImage (folder);
        if (juce::String (c.expected).isEmpty())
            EXPECT_EQ (found, juce::File());
        else
            EXPECT_EQ (found, folder.getChildFile (c.expected));
    }
}

TEST_F (ArtworkCacheTest, FolderImageMustBeAFileInTheFolderItself)
{
    const auto folder = temp.file ("album");
    // Tricks the name match with a folder called cover.jpg and with a folder.jpg one level down.
    // Both are passed over, so the lower-ranked front.jpg wins.
    folder.getChildFile ("cover.jpg").createDirectory(); // a folder, not an image
    folder.getChildFile ("sub/folder.jpg").create();     // one level too deep
    folder.getChildFile ("front.jpg").create();
    EXPECT_EQ (ArtworkCache::findFolderImage (folder), folder.getChildFile ("front.jpg"));
    EXPECT_EQ (ArtworkCache::findFolderImage (temp.file ("no such folder")), juce::File());
}

TEST (ArtworkScaling, ShrinksToTheLongerSideAndNeverEnlarges)
{
    // The longer side is brought to pixels and the other side scaled alike. For example, 1200x900
    // at 640 gives a factor of 640/1200, and 900 times that is 480. For 1000x3 at 160 the factor
    // 0.16 gives 0.48, which is raised to 1.
    struct Case { int width, height, pixels, expectedWidth, expectedHeight; };
    const Case cases[] {
        { 100, 80, 160, 100, 80 },    // smaller: kept
        { 160, 90, 160, 160, 90 },    // exactly fits: kept
        { 1200, 900, 640, 640, 480 },
        { 1200, 900, 160, 160, 120 },
        { 900, 1200, 640, 480, 640 },
        { 1000, 333, 160, 160, 53 },  // 53.28 rounds down
        { 1000, 3, 160, 160, 1 },     // never below one pixel
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " at " + juce::String (c.pixels));
        juce::Image image (juce::Image::RGB, c.width, c.height, true);
        image.clear (image.getBounds(), blue);
        const auto scaled = scaleToFit (image, c.pixels);
        EXPECT_EQ (scaled.getWidth(), c.expectedWidth);
        EXPECT_EQ (scaled.getHeight(), c.expectedHeight);
        EXPECT_TRUE (test::centreIs (scaled, blue));
    }
}

// Each output pixel covers ten source columns, five white and five black. Averaging them gives a
// brightness near 0.5, while sampling single pixels would give 0 or 1.
TEST (ArtworkScaling, LargeReductionAveragesFineDetail)
{
    // One-pixel stripes of black and white must come out grey, not as
    // whichever stripe a sparse sampler happened to land on.
    juce::Image stripes (juce::Image::RGB, 1600, 1600, true);
    // The image starts cleared to black; every even column is painted white.
    for (int x = 0; x < 1600; x += 2)
        stripes.clear ({ x, 0, 1, 1600 }, juce::Colours::white);

    const auto scaled = scaleToFit (stripes, 160);
    // Samples are taken along the middle row, away from the edges.
    for (int x = 10; x < 150; x += 17)
    {
        const auto level = scaled.getPixelAt (x, 80).getBrightness();
        EXPECT_NEAR (level, 0.5f, 0.1f) << "column " << x;
    }
}

// Four sources at once, in the order of the resulting colours: chosen online (red), embedded
// (green), folder image (blue) and found online (yellow). Each source is removed in turn and the
// next one must take over. invalidate is needed every time, because otherwise get keeps answering
// with the image already held in memory.
TEST_F (ArtworkCacheTest, EachSourceWinsOverTheOnesAfterIt)
{
    const auto file = song ("album", green);
    const juce::int64 id = 7;
    const auto chosen = test::writeImage (ArtworkFiles::chosenOnline (artwork(), id), 50, 50, red);
    const auto folderImage = test::writeImage (music ("album/cover.jpg"), 50, 50, blue);
    const auto found = test::writeImage (ArtworkFiles::foundOnline (artwork(), id), 50, 50, yellow);

    ArtworkCache cache (artwork());
    EXPECT_TRUE (test::centreIs (fetch (cache, id, file, Size::small), red)) << "chosen online cover";

    chosen.deleteFile();
    cache.invalidate (id);
    EXPECT_TRUE (test::centreIs (fetch (cache, id, file, Size::small), green)) << "embedded picture";

    // Passing nullopt takes the embedded picture out of the file.
    ASSERT_TRUE (writeEmbeddedPicture (file, std::nullopt));
    cache.invalidate (id);
    EXPECT_TRUE (test::centreIs (fetch (cache, id, file, Size::small), blue)) << "folder image";

    folderImage.deleteFile();
    cache.invalidate (id);
    EXPECT_TRUE (test::centreIs (fetch (cache, id, file, Size::small), yellow)) << "found online cover";

    found.deleteFile();
    cache.invalidate (id);
    EXPECT_FALSE (fetch (cache, id, file, Size::small).isValid());

    // Known to be missing: no further job until the song is invalidated.
    EXPECT_FALSE (cache.get (id, file.getFullPathName(), Size::small).isValid());
    EXPECT_EQ (cache.jobsInFlight(), 0);
}

// The chosen-online file holds text, so decoding it fails. The lookup goes on to folder.jpg rather
// than reporting no cover.
TEST_F (ArtworkCacheTest, UndecodableSourcesAreSkipped)
{
    const auto file = song ("album");
    ArtworkFiles::chosenOnline (artwork(), 3).getParentDirectory().createDirectory();
    ArtworkFiles::chosenOnline (artwork(), 3).replaceWithText ("not an image");
    test::writeImage (music ("album/folder.jpg"), 30, 30, blue);

    ArtworkCache cache (artwork());
    EXPECT_TRUE (test::centreIs (fetch (cache, 3, file, Size::large), blue));
}

// From 1200x900, the large size gives 640x480 and the small size 160x120. Each size gets its own
// JPEG on disk, named after the id and the pixel count.
TEST_F (ArtworkCacheTest, CoversAreScaledToTheSizeAskedForAndKeptOnDisk)
{
    const auto file = song ("album");
    test::writeImage (music ("album/cover.jpg"), 1200, 900, red);
    ArtworkCache cache (artwork());

    const auto large = fetch (cache, 5, file, Size::large);
    EXPECT_EQ (large.getWidth(), 640);
    EXPECT_EQ (large.getHeight(), 480);

    const auto small = fetch (cache, 5, file, Size::small);
    EXPECT_EQ (small.getWidth(), 160);
    EXPECT_EQ (small.getHeight(), 120);

    const auto onDisk = juce::ImageFileFormat::loadFrom (artwork().getChildFile ("5_640.jpg"));
    EXPECT_EQ (onDisk.getWidth(), 640);
    EXPECT_EQ (onDisk.getHeight(), 480);
    EXPECT_TRUE (test::centreIs (onDisk, red));
    EXPECT_TRUE (juce::JPEGImageFormat().canUnderstand (*artwork().getChildFile ("5_160.jpg").createInputStream()));

    // A small cover keeps its size.
    const auto smallSong = song ("small album");
    test::writeImage (music ("small album/cover.png"), 100, 80, red);
    const auto kept = fetch (cache, 6, smallSong, Size::small);
    EXPECT_EQ (kept.getWidth(), 100);
    EXPECT_EQ (kept.getHeight(), 80);
}

TEST_F (ArtworkCacheTest, ACoverThatCannotBeKeptOnDiskIsStillShownAndTheFailureLogged)
{
    const auto file = song ("album");
    test::writeImage (music ("album/cover.jpg"), 1200, 900, red);
    // A file sits where the artwork folder should be, so no copy can be written. The scaled cover
    // must still be returned from memory.
    artwork().replaceWithText ("a file where the artwork folder should be");

    test::LogCapture log (LogLevel::debug);
    ArtworkCache cache (artwork());
    EXPECT_TRUE (test::centreIs (fetch (cache, 5, file, Size::large), red));
    EXPECT_TRUE (test::centreIs (fetch (cache, 5, file, Size::small), red));

    juce::StringArray failures;
    for (const auto& line : log.lines())
        if (line.contains ("[artwork] Couldn't keep a cover in the artwork cache: "))
            failures.add (line);

    // Every cover would fail alike, so after the run's first warning the
    // same failure is only noted at debug level.
    ASSERT_EQ (failures.size(), 2);
    EXPECT_TRUE (failures[1].contains (" debug [artwork] ")) << failures[1];
    // The log lines must not include the artwork folder's full path.
    EXPECT_FALSE (failures.joinIntoString ("\n").contains (artwork().getFullPathName()));
}

TEST_F (ArtworkCacheTest, TwoRequestsBeforeTheAnswerQueueOneJob)
{
    const auto file = song ("album");
    // A cover of 2400x2400 keeps the first job running while the second get arrives.
    test::writeImage (music ("album/cover.jpg"), 2400, 2400, blue); // slow enough to still be loading
    ArtworkCache cache (artwork());
    const auto path = file.getFullPathName();

    EXPECT_FALSE (cache.get (1, path, Size::large).isValid());
    EXPECT_FALSE (cache.get (1, path, Size::large).isValid());
    // The second get for the same id and size adds no job.
    EXPECT_EQ (cache.jobsInFlight(), 1);

    waitForJobs (cache);
    // The job is done but its message has not been delivered, so the cache still treats the cover
    // as pending.
    EXPECT_FALSE (cache.get (1, path, Size::large).isValid()) << "still pending until the answer is delivered";
    EXPECT_EQ (cache.jobsInFlight(), 0);

    test::deliverPendingMessages();
    EXPECT_TRUE (test::centreIs (cache.get (1, path, Size::large), blue));
}

// An empty path starts no job, even though a chosen-online image exists for this id.
TEST_F (ArtworkCacheTest, SongWithoutAPathIsNeverLoaded)
{
    test::writeImage (ArtworkFiles::chosenOnline (artwork(), 9), 20, 20, red);
    ArtworkCache cache (artwork());
    EXPECT_FALSE (cache.get (9, {}, Size::small).isValid());
    EXPECT_EQ (cache.jobsInFlight(), 0);
    test::deliverPendingMessages();
    EXPECT_FALSE (cache.get (9, {}, Size::small).isValid());
}

// Memory holds 600 covers. Loading ids 2 to 601 after id 1 pushes id 1 out, and the other 600 all
// stay. None of the song files exist, so the shared folder image is each song's cover.
TEST_F (ArtworkCacheTest, The601stImageEvictsTheFirstStored)
{
    // Songs need not exist for their folder's image to be their cover.
    const auto cover = test::writeImage (music ("many/cover.jpg"), 8, 8, green);
    auto pathOf = [this] (int id) { return music ("many/" + juce::String (id) + ".mp3").getFullPathName(); };

    ArtworkCache cache (artwork());
    ASSERT_TRUE (fetch (cache, 1, pathOf (1), Size::small).isValid()); // stored first

    for (int id = 2; id <= 601; ++id)
        cache.get (id, pathOf (id), Size::small);
    ASSERT_TRUE (test::waitUntil ([&] { return cache.jobsInFlight() == 0; }));
    test::deliverPendingMessages();

    EXPECT_FALSE (cache.get (1, pathOf (1), Size::small).isValid());
    int inMemory = 0;
    // Every one of these is in memory, so these calls start no jobs.
    for (int id = 2; id <= 601; ++id)
        inMemory += cache.get (id, pathOf (id), Size::small).isValid() ? 1 : 0;
    EXPECT_EQ (inMemory, 600);

    // Back from the disk copy, with the folder image gone.
    ASSERT_TRUE (cover.deleteFile());
    // With the folder image deleted, id 1 can only come back from its scaled copy on disk.
    EXPECT_TRUE (test::waitUntil ([&] { return cache.get (1, pathOf (1), Size::small).isValid(); }));
}

// Each cache lives in its own block, so memory starts empty and only the disk copy and the song
// file can answer. The copy is used while the song file's modification time is older than the
// copy's. A newer file is read again and the copy overwritten.
TEST_F (ArtworkCacheTest, DiskCopyIsTrustedUntilTheSongFileIsNewer)
{
    const auto file = song ("album", green);
    {
        ArtworkCache cache (artwork());
        ASSERT_TRUE (test::centreIs (fetch (cache, 4, file, Size::small), green));
    }
    const auto copy = artwork().getChildFile ("4_160.jpg");
    ASSERT_TRUE (copy.existsAsFile());
    const auto copyTime = juce::Time (modificationTimeMs (copy));

    // The file's picture changes, but its time says it is older than the copy.
    ASSERT_TRUE (writeEmbeddedPicture (file, EmbeddedPicture { test::encodedImage (40, 40, red), "image/png" }));
    // The file now holds a red picture but claims a time ten seconds before the copy's.
    test::setModified (file, copyTime - juce::RelativeTime::seconds (10));
    {
        ArtworkCache cache (artwork());
        EXPECT_TRUE (test::centreIs (fetch (cache, 4, file, Size::small), green)) << "copy on disk";
    }

    test::setModified (file, copyTime + juce::RelativeTime::seconds (10));
    {
        ArtworkCache cache (artwork());
        EXPECT_TRUE (test::centreIs (fetch (cache, 4, file, Size::small), red)) << "fresh from the newer file";
    }
    EXPECT_TRUE (test::centreIs (juce::ImageFileFormat::loadFrom (copy), red)) << "the copy was rewritten";
}

// A cover found missing is remembered, and get starts no new search for it. invalidate clears that
// mark along with the image in memory and both scaled copies on disk.
TEST_F (ArtworkCacheTest, InvalidateForgetsMemoryDiskAndMissing)
{
    const auto file = song ("album");
    ArtworkCache cache (artwork());
    EXPECT_FALSE (fetch (cache, 2, file, Size::small).isValid()); // missing for now

    test::writeImage (music ("album/cover.jpg"), 300, 300, blue);
    EXPECT_FALSE (cache.get (2, file.getFullPathName(), Size::small).isValid());
    EXPECT_EQ (cache.jobsInFlight(), 0) << "a missing cover is not looked for again";

    cache.invalidate (2);
    EXPECT_TRUE (test::centreIs (fetch (cache, 2, file, Size::small), blue));
    EXPECT_TRUE (test::centreIs (fetch (cache, 2, file, Size::large), blue));
    ASSERT_TRUE (artwork().getChildFile ("2_160.jpg").existsAsFile());

    test::writeImage (music ("album/cover.jpg"), 300, 300, red);
    cache.invalidate (2);
    EXPECT_FALSE (artwork().getChildFile ("2_160.jpg").existsAsFile());
    EXPECT_FALSE (artwork().getChildFile ("2_640.jpg").existsAsFile());
    EXPECT_TRUE (test::centreIs (fetch (cache, 2, file, Size::small), red));
}

// The job has read the green picture, but its answer is not yet delivered when the picture is
// replaced and the id invalidated. The late green answer must be dropped, and the following get
// loads red.
TEST_F (ArtworkCacheTest, AnswerOfAJobOvertakenByInvalidateIsDropped)
{
    const auto file = song ("album", green);
    ArtworkCache cache (artwork());
    EXPECT_FALSE (cache.get (8, file.getFullPathName(), Size::small).isValid());
    waitForJobs (cache); // read the green picture; its answer is still on its way

    ASSERT_TRUE (writeEmbeddedPicture (file, EmbeddedPicture { test::encodedImage (40, 40, red), "image/png" }));
    cache.invalidate (8);

    EXPECT_TRUE (test::waitUntil ([&] { return cache.get (8, file.getFullPathName(), Size::small).isValid(); }));
    EXPECT_TRUE (test::centreIs (cache.get (8, file.getFullPathName(), Size::small), red));

    // A fresh cache has an empty memory. It showing red proves no green copy was left on disk for
    // this id.
    ArtworkCache restarted (artwork());
    EXPECT_TRUE (test::centreIs (fetch (restarted, 8, file, Size::small), red)) << "no old copy left on disk";
}

// Ids 1 to 10 finish on small covers, and their answers are posted but not delivered. Ids 11 to 20
// are still decoding large covers when the cache is destroyed. None of these answers may reach the
// next cache.
TEST_F (ArtworkCacheTest, DestroyedWithJobsInFlightDeliversNothingLater)
{
    test::writeImage (music ("small/cover.jpg"), 20, 20, green);
    test::writeImage (music ("large/cover.jpg"), 2400, 2400, blue);
    auto cache = std::make_unique<ArtworkCache> (artwork());

    // Answers posted but not yet delivered, and jobs still running.
    for (int id = 1; id <= 10; ++id)
        cache->get (id, music ("small/" + juce::String (id) + ".mp3").getFullPathName(), Size::large);
    waitForJobs (*cache);
    for (int id = 11; id <= 20; ++id)
        cache->get (id, music ("large/" + juce::String (id) + ".mp3").getFullPathName(), Size::large);
    cache.reset();

    // A new cache most likely takes the freed memory: a late answer to the old
    // one would land in it.
    auto next = std::make_unique<ArtworkCache> (artwork());
    // Counts the change notifications the new cache sends; any notification would mean an old
    // answer reached it.
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;
    next->addChangeListener (&counter);

    test::deliverPendingMessages();
    EXPECT_EQ (counter.changes, 0);
    // An empty path starts no job, so these gets only read what the cache already holds.
    for (int id = 1; id <= 20; ++id)
        EXPECT_FALSE (next->get (id, {}, Size::large).isValid()) << id;
    next->removeChangeListener (&counter);
}

// loadFullCover works synchronously and does not scale: the 900x700 folder image comes back at
// full size. Once an embedded picture exists, it wins over the folder image.
TEST_F (ArtworkCacheTest, FullCoverIsTheUnscaledEmbeddedPictureElseTheFolderImage)
{
    const auto file = song ("album");
    EXPECT_FALSE (ArtworkCache::loadFullCover (file).isValid());

    test::writeImage (music ("album/folder.png"), 900, 700, blue);
    auto full = ArtworkCache::loadFullCover (file);
    EXPECT_EQ (full.getWidth(), 900);
    EXPECT_TRUE (test::centreIs (full, blue));

    ASSERT_TRUE (writeEmbeddedPicture (file, EmbeddedPicture { test::encodedImage (1000, 800, red), "image/png" }));
    full = ArtworkCache::loadFullCover (file);
    EXPECT_EQ (full.getWidth(), 1000);
    EXPECT_EQ (full.getHeight(), 800);
    EXPECT_TRUE (test::centreIs (full, red));
}
} // namespace
} // namespace zelvo

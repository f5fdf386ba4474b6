#include "library/Database.h"
#include "library/Statement.h"
#include "metadata/ArtworkLoading.h"
#include "online/CoverFinder.h"
#include "online/OnlineTestSupport.h"
#include "online/StandInCoverServices.h"
#include "support/ScopedEnvironment.h"
#include "support/SongRows.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
class CoverFinderTest : public ::testing::Test
{
protected:
    CoverFinderTest()
    {
        env.set ("ZELVO_DEEZER_URL", services.deezer.address()).set ("ZELVO_ITUNES_URL", services.iTunes.address());
        temp.file ("music").createDirectory();
        db = std::make_unique<Database> (databaseFile());
        services.serveImage ("/cover.jpg", png);
    }

    juce::File databaseFile() const { return temp.file ("library.db"); }
    juce::File artworkFolder() const { return temp.file ("artwork"); }

    juce::int64 addSong (const juce::String& artist, const juce::String& title, int hasArtwork = 0, const juce::String& folder = "music")
    {
        const auto path = temp.file (folder).getChildFile (title + ".mp3").getFullPathName();
        return test::insertSong (*db, test::SongRow (path).withArtist (artist).withTitle (title).withDuration (200).withArtwork (hasArtwork));
    }

    // Answers "status|source|url" with NULLs read as empty, for example "found|Deezer|<deezer
    // address>/cover.jpg". It answers an empty string when the song has no online_covers row,
    // which is how tests tell "never looked up" apart from "looked up, nothing found".
    juce::String status (juce::int64 id)
    {
        Statement row (*db, "SELECT status || '|' || IFNULL(source, '') || '|' || IFNULL(url, '') FROM online_covers WHERE song_id = ?");
        row.bind (1, id);
        return row.step() ? row.columnText (0) : juce::String();
    }

    /** Starts the walk as the player does once the first scan is complete. */
    CoverFinder& startWalking()
    {
        // The finder gets the database file rather than db, so it works on its own connection and
        // the test reads its writes through db.
        finder = std::make_unique<CoverFinder> (databaseFile(), artworkFolder());
        finder->onCoverStored = [this] (juce::int64 id) { stored.push_back (id); };
        finder->setActive();
        finder->start();
        return *finder;
    }

    // Returns false if the walk has not reached -1 within 30000 ms, so callers wrap it in ASSERT
    // or EXPECT.
    bool walkDone() { return test::waitUntil ([&] { return finder->cursorPosition() == -1; }, 30000); }

    const std::string png = test::pngBytes();
    test::TempFolder temp;
    test::StandInCoverServices services;
    test::ScopedEnvironment env;
    std::unique_ptr<Database> db;
    std::unique_ptr<CoverFinder> finder;
    std::vector<juce::int64> stored;
};
} // namespace

TEST_F (CoverFinderTest, TheWalkStoresSureMatchesAndMarksTheRest)
{
    // Only the first hit has the song's artist, so "Found" is a sure match and "Unsure" is not.
    services.addDeezerHit ({ "Artist", "Found", "Found", 200, "/cover.jpg" });
    services.addDeezerHit ({ "Somebody Else", "Unsure", "Unsure", 200, "/cover.jpg" });
    const auto found = addSong ("Artist", "Found");
    const auto unsure = addSong ("Artist", "Unsure");
    // Of the four songs, the one with no artist and the one with embedded artwork (hasArtwork 1)
    // are never searched, which is why each service sees exactly two searches.
    const auto noArtist = addSong ("", "Found");
    const auto embedded = addSong ("Artist", "Found", 1);

    startWalking();
    ASSERT_TRUE (walkDone());
    // Runs queued message-loop work, so any onCoverStored call has reached stored before stored is
    // compared.
    test::deliverPendingMessages();

    EXPECT_EQ (status (found), juce::String ("found|Deezer|" + services.deezer.address() + "/cover.jpg"));
    // A found cover lives at artwork/online/<song id>.jpg.
    const auto file = ArtworkFiles::foundOnline (artworkFolder(), found);
    EXPECT_EQ (file.getFullPathName(), artworkFolder().getChildFile ("online/" + juce::String (found) + ".jpg").getFullPathName());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), png);
    EXPECT_EQ (stored, std::vector<juce::int64> { found });

    // An unsure match still gets a row, with status none, so the song counts as checked, but no
    // file is written for it.
    EXPECT_TRUE (status (unsure).startsWith ("none|"));
    EXPECT_FALSE (ArtworkFiles::foundOnline (artworkFolder(), unsure).exists());
    // No row at all: these songs were skipped, not looked up.
    EXPECT_EQ (status (noArtist), "");
    EXPECT_EQ (status (embedded), "");
    // Two songs were looked up, each asking both services once.
    EXPECT_EQ (services.deezer.requestsTo ("/search").size(), 2u);
    EXPECT_EQ (services.iTunes.requestsTo ("/search").size(), 2u);
}

TEST_F (CoverFinderTest, NothingHappensBeforeTheFirstCompleteScanOrWhenDisabled)
{
    addSong ("Artist", "Song");
    // Started without setActive, which stands for the first complete scan, so the walk must not
    // begin.
    finder = std::make_unique<CoverFinder> (databaseFile(), artworkFolder());
    finder->start();
    test::runMessageLoopFor (300);
    EXPECT_EQ (services.deezer.requestCount(), 0u);

    // Active but disabled must also stay silent. Switching it back on is enough to run the walk
    // for the single song, giving one Deezer request.
    finder->setEnabled (false);
    finder->setActive();
    test::runMessageLoopFor (300);
    EXPECT_EQ (services.deezer.requestCount(), 0u);

    finder->setEnabled (true);
    EXPECT_TRUE (walkDone());
    EXPECT_EQ (services.deezer.requestCount(), 1u);
}

TEST_F (CoverFinderTest, AnUnreachableServicePausesTheWalkAndKeepsTheSong)
{
    // Deezer answers 429 and iTunes 200.
    services.setSearchStatus (429, 200);
    const auto id = addSong ("Artist", "Song");
    startWalking();
    // Waits for iTunes to have been asked, then gives the walk 500 ms in which it could wrongly
    // write a row or move on.
    ASSERT_TRUE (test::pollUntil ([&] { return services.iTunes.requestCount() == 1; }));
    test::runMessageLoopFor (500);
    EXPECT_EQ (status (id), "");
    EXPECT_EQ (finder->cursorPosition(), 0); // the same song is tried again after the pause
    EXPECT_EQ (services.deezer.requestCount(), 1u); // 429 is final, and no second song is tried
}

TEST_F (CoverFinderTest, AFolderImageFoundNowIsTheCover)
{
    temp.file ("with-image").createDirectory();
    // A cover.jpg next to the song in its folder.
    ASSERT_TRUE (temp.file ("with-image/cover.jpg").replaceWithData (png.data(), png.size()));
    const auto id = addSong ("Artist", "Song", 0, "with-image");
    startWalking();
    ASSERT_TRUE (walkDone());
    // The folder image is taken before any service is asked. has_artwork becomes 2, which differs
    // from the 1 used for embedded artwork in the first test.
    EXPECT_EQ (services.deezer.requestCount(), 0u);
    Statement row (*db, "SELECT has_artwork FROM songs WHERE id = ?");
    row.bind (1, id);
    ASSERT_TRUE (row.step());
    EXPECT_EQ (row.columnInt (0), 2);
}

TEST_F (CoverFinderTest, RowsAreLookedUpAgainOnlyWhenLongAgoAndNeverWhenRemoved)
{
    services.addDeezerHit ({ "Artist", "Song", "Song", 200, "/cover.jpg" });
    const auto recent = addSong ("Artist", "Song");
    const auto old = addSong ("Artist", "Song Again");
    const auto removed = addSong ("Artist", "Song Removed");
    // One day in milliseconds. The rows are dated 59 and 61 days back, so only the 61-day row is
    // old enough to be looked up again.
    const auto day = 86400000LL;
    const auto now = juce::Time::currentTimeMillis();
    Statement insert (*db, "INSERT INTO online_covers (song_id, status, checked_at) VALUES (?, ?, ?)");
    insert.bind (1, recent).bind (2, "none").bind (3, now - 59 * day).run();
    // The prepared statement is reset so the same INSERT can be bound and run again.
    insert.reset();
    insert.bind (1, old).bind (2, "none").bind (3, now - 61 * day).run();
    insert.reset();
    // A removed row is never revisited, whatever its checked_at, so the only search is "Artist
    // Song Again".
    insert.bind (1, removed).bind (2, "removed").bind (3, 0).run();

    startWalking();
    ASSERT_TRUE (walkDone());
    EXPECT_EQ (services.deezer.requestCount(), 1u);
    EXPECT_EQ (services.deezer.requestsTo ("/search").at (0).param ("q"), "Artist Song Again");
}

TEST_F (CoverFinderTest, ImagesThatDoNotDecodeLeaveNoFileAndNoRow)
{
    // The served body is HTML, so it cannot decode as an image.
    services.serveImage ("/broken.jpg", "<html>no</html>");
    services.addDeezerHit ({ "Artist", "Song", "Song", 200, "/broken.jpg" });
    const auto id = addSong ("Artist", "Song");
    startWalking();
    // Waits until the broken image has been fetched at least four times, within 20 s, then gives
    // the finder 300 ms to write anything it would.
    ASSERT_TRUE (test::pollUntil ([&] { return services.deezer.requestsTo ("/broken.jpg").size() >= 4; }, 20000));
    test::runMessageLoopFor (300);
    EXPECT_EQ (status (id), "");
    EXPECT_FALSE (ArtworkFiles::foundOnline (artworkFolder(), id).exists());
    // No row, no cover file, and no leftover folder in online.
    EXPECT_FALSE (artworkFolder().getChildFile ("online").containsSubDirectories());
}

TEST_F (CoverFinderTest, ManualSearchAndAChosenCandidate)
{
    services.addITunesHit ({ "Artist", "Song", "Album", 200, "/cover.jpg" });
    // No artist, so the walk would never look this song up. The finder is also never made active,
    // so only the manual calls below touch the services.
    const auto id = addSong ("", "Song");
    finder = std::make_unique<CoverFinder> (databaseFile(), artworkFolder());
    finder->onCoverStored = [this] (juce::int64 songId) { stored.push_back (songId); };
    finder->start();

    std::optional<CoverSearchResult> result;
    // The manual search is given the artist, so the iTunes hit matches exactly.
    finder->searchFor ("Artist", "Song", 200.0, [&] (const CoverSearchResult& r) { result = r; });
    ASSERT_TRUE (test::waitUntil ([&] { return result.has_value(); }));
    ASSERT_EQ (result->candidates.size(), 1u);
    EXPECT_TRUE (result->candidates[0].exact);

    LivenessFlag picker;
    std::optional<juce::MemoryBlock> bytes;
    // The flag's shared copy lets the job check whether the picker still exists. While it does,
    // the downloaded bytes come back, onCoverStored fires, the row is marked chosen and the file
    // goes under chosenOnline.
    finder->useCandidate (id, result->candidates[0], picker.share(), [&] (const juce::MemoryBlock& b) { bytes = b; });
    ASSERT_TRUE (test::waitUntil ([&] { return bytes.has_value(); }));
    EXPECT_EQ (bytes->getSize(), png.size());
    EXPECT_EQ (stored, std::vector<juce::int64> { id });
    EXPECT_TRUE (status (id).startsWith ("chosen|iTunes|"));
    EXPECT_TRUE (ArtworkFiles::chosenOnline (artworkFolder(), id).existsAsFile());

    // A picker that closed before its job ran gets nothing stored.
    const auto other = addSong ("", "Other");
    LivenessFlag closed;
    // Cleared before the job runs, as if the picker window had already closed.
    closed.clear();
    bool called = false;
    finder->useCandidate (other, result->candidates[0], closed.share(), [&] (const juce::MemoryBlock&) { called = true; });
    result.reset();
    // A second search whose answer is waited on, which gives the finder its chance to run the
    // earlier job before called and the row are checked.
    finder->searchFor ("Artist", "Song", 200.0, [&] (const CoverSearchResult& r) { result = r; });
    ASSERT_TRUE (test::waitUntil ([&] { return result.has_value(); }));
    EXPECT_FALSE (called);
    EXPECT_EQ (status (other), "");
}

TEST_F (CoverFinderTest, AFailedDownloadAnswersWithNothing)
{
    const auto id = addSong ("", "Song");
    finder = std::make_unique<CoverFinder> (databaseFile(), artworkFolder());
    finder->start();
    CoverCandidate missing;
    missing.service = "Deezer";
    missing.imageUrl = services.deezer.address() + "/missing.jpg";
    missing.thumbnailUrl = services.deezer.address() + "/missing-small.jpg";
    LivenessFlag picker;
    std::optional<juce::MemoryBlock> bytes;
    finder->useCandidate (id, missing, picker.share(), [&] (const juce::MemoryBlock& b) { bytes = b; });
    ASSERT_TRUE (test::waitUntil ([&] { return bytes.has_value(); }));
    // Failure is reported by calling back with an empty block rather than not calling back, and no
    // row is written.
    EXPECT_TRUE (bytes->isEmpty());
    EXPECT_EQ (services.deezer.requestsTo ("/missing-small.jpg").size(), 1u); // the thumbnail was tried too
    EXPECT_EQ (status (id), "");
}
} // namespace zelvo

#include "LibraryFixture.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"
#include "support/UnwritableFile.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::FullDisk;
using test::SongRow;

/** The library with its data folder on a disk that fills up: a small file
    system of its own (as root), or SQLite's writes made to fail as on a
    full disk. */
class LibraryOnAFullDisk : public test::LibraryFixture,
                           public ::testing::WithParamInterface<FullDisk::Way>
{
protected:
    void SetUp() override
    {
        disk = std::make_unique<FullDisk> (temp.file ("data"), GetParam());
        if (! disk->isReady())
            GTEST_SKIP() << "no small disk can be mounted here (it takes root)";
    }

    void TearDown() override
    {
        changes.reset();
        library.reset();
        seeder.reset();
        disk.reset();
    }

    /** Everything so far into the file itself, so that each change from now
        on needs room of its own. */
    void settle() { ASSERT_TRUE (seed().exec ("PRAGMA wal_checkpoint(TRUNCATE)")); }

    std::unique_ptr<FullDisk> disk;
};

std::string nameOfWay (const ::testing::TestParamInfo<FullDisk::Way>& param)
{
    return FullDisk::nameOf (param.param);
}

// The user's favourites, plays and playlist edits are kept while the disk
// is full, in order, and stored once there is room; the file is never taken
// for damaged, and the trouble is logged once, not at every retry.
TEST_P (LibraryOnAFullDisk, KeepsTheUsersWritesUntilThereIsRoomThenStoresThem)
{
    const auto a = add (SongRow (musicPath ("a.mp3")));
    const auto b = add (SongRow (musicPath ("b.mp3")));
    auto& lib = open();
    const auto playlist = lib.createPlaylist ("Mix");
    settle();

    test::LogCapture log;
    disk->fill();
    lib.setFavourite (a, true);
    lib.recordPlay (a);
    lib.addToPlaylist (playlist, { b, a });
    lib.movePlaylistEntry (playlist, 1, 0);

    EXPECT_EQ (lib.userWrites().waiting(), 4);
    EXPECT_TRUE (lib.songById (a)->isFavourite); // shown at once all the same
    const auto trouble = lib.database().writeTrouble();
    ASSERT_TRUE (trouble.has_value());
    EXPECT_EQ (trouble->kind, WriteTrouble::Kind::diskFull);
    EXPECT_EQ (trouble->statusLine(), "The disk holding the library is full: changes are not being saved");
    EXPECT_FALSE (lib.database().problem().has_value());
    EXPECT_TRUE (lib.database().allowsWrites());

    // Every connection to the file knows, the scanner's as much as the library's.
    Database other (databaseFile());
    EXPECT_TRUE (other.writeTrouble().has_value());

    // The retries go on failing while the disk stays full.
    test::runMessageLoopFor (4 * RetryingWrites::retryIntervalMs);
    EXPECT_EQ (lib.userWrites().waiting(), 4);
    EXPECT_EQ (scalar ("SELECT is_favourite FROM songs WHERE id = " + juce::String (a)), 0);

    disk->makeRoom();
    ASSERT_TRUE (test::waitUntil ([&] { return lib.userWrites().waiting() == 0; }));
    EXPECT_EQ (scalar ("SELECT is_favourite FROM songs WHERE id = " + juce::String (a)), 1);
    EXPECT_EQ (scalar ("SELECT play_count FROM songs WHERE id = " + juce::String (a)), 1);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM play_history"), 1);
    EXPECT_EQ (Library::idsOf (lib.playlistSongs (playlist)), (std::vector<juce::int64> { a, b }));
    EXPECT_FALSE (lib.database().writeTrouble().has_value());
    EXPECT_FALSE (other.writeTrouble().has_value());

    EXPECT_EQ (log.linesAt ("error", "database").size(), 1) << log.lines().joinIntoString ("\n");
    EXPECT_LE (log.linesAt ("warning", "database").size(), 4) << log.lines().joinIntoString ("\n");
}

// Only a background connection's write failed: nothing of the user's
// waits, and still the trouble is seen to end once there is room.
TEST_P (LibraryOnAFullDisk, TheTroubleIsSeenToEndWhenNothingOfTheUsersWaits)
{
    auto& lib = open();
    settle();

    disk->fill();
    Database background (databaseFile());
    EXPECT_FALSE (background.exec ("INSERT INTO settings (key, value) VALUES ('from.elsewhere', 'x')"));
    EXPECT_TRUE (test::waitUntil ([&] { return lib.database().writeTrouble().has_value(); }));
    EXPECT_EQ (lib.userWrites().waiting(), 0);

    disk->makeRoom();
    EXPECT_TRUE (test::waitUntil ([&] { return ! background.writeTrouble().has_value(); }));
}

INSTANTIATE_TEST_SUITE_P (Ways, LibraryOnAFullDisk,
                          ::testing::Values (FullDisk::Way::smallDisk, FullDisk::Way::injectedFailure), nameOfWay);

//==============================================================================
using LibraryOnAnUnwritableFile = test::LibraryFixture;

// Immutable (as root) or read-only: the file is opened for reading, which is
// known at once; the user's writes wait, and are stored once it can be
// written again, on a connection opened afresh.
TEST_F (LibraryOnAnUnwritableFile, KeepsTheUsersWritesUntilItCanBeWrittenAgain)
{
    const auto a = add (SongRow (musicPath ("a.mp3")));
    seeder.reset();

    auto locked = std::make_unique<test::UnwritableFile> (databaseFile());
    if (! locked->made())
        GTEST_SKIP() << "the file system cannot lock the file";

    auto& lib = open();
    ASSERT_EQ (lib.allSongs().size(), 1u);
    const auto trouble = lib.database().writeTrouble();
    ASSERT_TRUE (trouble.has_value());
    EXPECT_EQ (trouble->kind, WriteTrouble::Kind::readOnly);
    EXPECT_EQ (trouble->statusLine(), "The library file can't be written to: changes are not being saved");
    EXPECT_FALSE (lib.database().problem().has_value());

    lib.setFavourite (a, true);
    lib.recordPlay (a);
    EXPECT_EQ (lib.userWrites().waiting(), 2);
    test::runMessageLoopFor (3 * RetryingWrites::retryIntervalMs);
    EXPECT_EQ (lib.userWrites().waiting(), 2);

    locked.reset();
    ASSERT_TRUE (test::waitUntil ([&] { return lib.userWrites().waiting() == 0; }));
    EXPECT_FALSE (lib.database().writeTrouble().has_value());
    EXPECT_EQ (scalar ("SELECT is_favourite FROM songs WHERE id = " + juce::String (a)), 1);
    EXPECT_EQ (scalar ("SELECT play_count FROM songs WHERE id = " + juce::String (a)), 1);
}
} // namespace
} // namespace zelvo

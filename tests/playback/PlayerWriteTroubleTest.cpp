#include "PlaybackSignals.h"

#include "library/Database.h"
#include "library/DatabaseSettings.h"
#include "library/Statement.h"
#include "playback/Player.h"
#include "support/AlsaCapture.h"
#include "support/FullDisk.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::FullDisk;

/** What the player tells about the library's writes. */
struct WritesHeard : Player::Listener
{
    void libraryWritesChanged (const std::optional<WriteTrouble>& trouble) override { told.push_back (trouble); }
    std::vector<std::optional<WriteTrouble>> told;
};

class PlayerOnAFullDisk : public ::testing::TestWithParam<FullDisk::Way>
{
protected:
    void SetUp() override
    {
        disk = std::make_unique<FullDisk> (temp.file ("data"), GetParam());
        if (! disk->isReady())
            GTEST_SKIP() << "no small disk can be mounted here (it takes root)";

        temp.file ("music").createDirectory();
        for (int i = 1; i <= 3; ++i)
            addSongFile (i);

        Database db (database());
        DatabaseSettings (db).set ("analysis.background", "0"); // only the writes that matter here
    }

    void TearDown() override
    {
        if (player != nullptr)
            player->removeListener (&heard);
        player.reset();
        disk.reset();
    }

    juce::File database() const { return temp.file ("data/library.db"); }

    void addSongFile (int number)
    {
        const auto file = temp.file ("music/song " + juce::String (number) + ".wav");
        ASSERT_TRUE (test::writeWavFile (file, test::signals::tone (440.0, 0.3f, 1.0, 44100.0), 44100.0));
    }

    juce::int64 scalar (const juce::String& sql)
    {
        Database db (database());
        Statement q (db, sql);
        return q.step() ? q.columnInt (0) : -1;
    }

    test::TempFolder temp;
    std::unique_ptr<FullDisk> disk;
    test::AlsaCapture noDevice = test::AlsaCapture::withoutDevices();
    std::unique_ptr<Player> player;
    WritesHeard heard;
};

std::string nameOfWay (const ::testing::TestParamInfo<FullDisk::Way>& param)
{
    return FullDisk::nameOf (param.param);
}

// The status line says the disk is full, never that the library is up to
// date; the user's favourite, play and setting wait for room, and once there
// is room they are stored and the songs the scan could not store are
// scanned again.
TEST_P (PlayerOnAFullDisk, SaysSoKeepsTheUsersChangesAndCatchesUpOnceThereIsRoom)
{
    player = std::make_unique<Player> (Player::Files { database(), temp.file ("data/artwork"), temp.file ("data/backups") });
    player->addListener (&heard);
    player->library().addFolder (temp.file ("music").getFullPathName());
    player->rescanLibrary();
    // Once more the watched folder's own scan may find the songs first.
    ASSERT_TRUE (test::waitUntil ([&] { return player->statusMessage().startsWith ("Library up to date: 3 songs")
                                               && ! player->scanner().isBusy(); }, 30000))
        << player->statusMessage();
    const auto song = player->library().allSongs().front().id;
    ASSERT_TRUE (Database (database()).exec ("PRAGMA wal_checkpoint(TRUNCATE)"));

    disk->fill();
    player->library().setFavourite (song, true);
    player->library().recordPlay (song);
    player->settings().set ("ui.theme", "light");
    addSongFile (4);
    addSongFile (5);
    player->rescanLibrary();
    // The watched folder's own scan of the new files may end after the
    // rescan: the line settles once both have.
    const juce::String full ("The disk holding the library is full: changes are not being saved");
    ASSERT_TRUE (test::waitUntil ([&] { return ! player->scanner().isBusy() && ! heard.told.empty()
                                               && player->statusMessage() == full; }, 30000))
        << player->statusMessage();
    test::deliverPendingMessages();

    EXPECT_EQ (player->statusMessage(), full);
    ASSERT_TRUE (player->libraryWriteTrouble().has_value());
    EXPECT_EQ (player->libraryWriteTrouble()->kind, WriteTrouble::Kind::diskFull);
    ASSERT_EQ (heard.told.size(), 1u);
    EXPECT_EQ (heard.told.front()->kind, WriteTrouble::Kind::diskFull);
    EXPECT_GE (player->scanner().progress().notStored, 2);
    EXPECT_EQ (player->library().userWrites().waiting(), 2);
    EXPECT_FALSE (player->libraryProblem().has_value()); // not damage: nothing stops for good

    disk->makeRoom();
    // The watched folder may bring the two songs in before the scan that
    // catches up does: either way the library ends up with all five.
    ASSERT_TRUE (test::waitUntil ([&] { return player->statusMessage().startsWith ("Library up to date: 5 songs")
                                               && ! player->scanner().isBusy()
                                               && player->library().userWrites().waiting() == 0; }, 30000))
        << player->statusMessage();
    EXPECT_EQ (player->library().userWrites().waiting(), 0);
    EXPECT_FALSE (player->libraryWriteTrouble().has_value());
    ASSERT_EQ (heard.told.size(), 2u);
    EXPECT_FALSE (heard.told.back().has_value());

    EXPECT_EQ (scalar ("SELECT is_favourite FROM songs WHERE id = " + juce::String (song)), 1);
    EXPECT_EQ (scalar ("SELECT play_count FROM songs WHERE id = " + juce::String (song)), 1);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM songs"), 5);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM settings WHERE key = 'ui.theme' AND value = 'light'"), 1);
}

INSTANTIATE_TEST_SUITE_P (Ways, PlayerOnAFullDisk,
                          ::testing::Values (FullDisk::Way::smallDisk, FullDisk::Way::injectedFailure), nameOfWay);
} // namespace
} // namespace zelvo

#include "library/LibraryBackups.h"
#include "playback/Player.h"
#include "PlaybackSignals.h"
#include "support/AlsaCapture.h"
#include "support/LibraryDamage.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
struct DamagedStart
{
    test::Damage damage;
    const char* status;
};

std::string nameOfDamage (const ::testing::TestParamInfo<DamagedStart>& param)
{
    return test::nameOf (param.param.damage);
}

void PrintTo (const DamagedStart& start, std::ostream* out)
{
    *out << test::nameOf (start.damage);
}

class PlayerOnADamagedLibrary : public ::testing::TestWithParam<DamagedStart>
{
protected:
    Player::Files files() const
    {
        return { temp.file ("data/library.db"), temp.file ("data/artwork"), temp.file ("data/backups") };
    }

    test::TempFolder temp;
    test::AlsaCapture noDevice = test::AlsaCapture::withoutDevices();
};

// Whatever the damage, the player says so, and the file is exactly as it
// was after the player has run, been used and closed; no backup is made of it.
TEST_P (PlayerOnADamagedLibrary, SaysSoAndLeavesTheFileAsItWas)
{
    const auto database = files().database;
    test::buildLibrary (database, 300);
    test::damage (database, GetParam().damage);
    const auto before = test::fileHash (database);

    {
        Player player (files());
        EXPECT_TRUE (test::waitUntil ([&] { return player.libraryProblem().has_value(); }, 30000));
        EXPECT_EQ (player.statusMessage(), GetParam().status);

        // What the user changes meanwhile stays in memory.
        player.setVolume (0.25);
        player.setShuffle (true);
        if (! player.library().allSongs().empty())
        {
            const auto id = player.library().allSongs().front().id;
            player.library().setFavourite (id, true);
            player.library().recordPlay (id);
        }
        player.library().addFolder ("/media/another-drive");
        player.rescanLibrary();
        EXPECT_TRUE (test::waitUntil ([&] { return ! player.scanner().isScanning(); }, 10000));
        EXPECT_EQ (player.statusMessage(), GetParam().status);
    }

    EXPECT_EQ (test::fileHash (database), before);
    EXPECT_TRUE (LibraryBackups (files().backupsFolder).list().isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Damage, PlayerOnADamagedLibrary,
                          ::testing::Values (DamagedStart { test::Damage::randomBytes, "The library is damaged - nothing is saved to it" },
                                             DamagedStart { test::Damage::truncated, "The library is damaged - nothing is saved to it" },
                                             DamagedStart { test::Damage::newerVersion, "The library is from a newer ZELVO - nothing is saved to it" },
                                             DamagedStart { test::Damage::scrambledPages, "The library is damaged - nothing is saved to it" }),
                          nameOfDamage);

// A sound library is backed up in the background once the player has started.
TEST (PlayerBackups, ASoundLibraryIsBackedUpAfterStart)
{
    test::TempFolder temp;
    const auto noDevice = test::AlsaCapture::withoutDevices();
    const auto database = temp.file ("data/library.db");
    test::buildLibrary (database, 300);
    LibraryBackups backups (temp.file ("data/backups"));

    Player player (Player::Files { database, temp.file ("data/artwork"), backups.folder() });
    ASSERT_TRUE (test::waitUntil ([&] { return backups.list().size() == 1; }, 30000));
    EXPECT_EQ (test::songCount (backups.newest()), 300);
    EXPECT_FALSE (player.libraryProblem().has_value());
}
} // namespace
} // namespace zelvo

/*
 * Runs the Player on library files that are damaged or come from a newer version. It checks that
 * the player reports the problem, keeps the user's changes in memory only, and leaves both the
 * file and the backups folder untouched. A second test runs the player on a sound library and
 * checks the backup it writes when destroyed: one per day, refreshed by each run with that run's
 * favourites, plays and playlists. Checks come after the Player's scope ends, so anything it
 * writes at close is included.
 */
#include "library/Database.h"
#include "library/LibraryBackups.h"
#include "library/Statement.h"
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
// One kind of damage and the status line the player must show for it.
struct DamagedStart
{
    test::Damage damage;
    const char* status;
};

// Names each test instance after its damage, so a failing case can be identified by kind.
std::string nameOfDamage (const ::testing::TestParamInfo<DamagedStart>& param)
{
    return test::nameOf (param.param.damage);
}

// Lets gtest print a parameter as its damage name rather than as raw bytes.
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
    // A capture without devices, so the player runs with no audio output, which these tests do not
    // need.
    test::AlsaCapture noDevice = test::AlsaCapture::withoutDevices();
};

// Whatever the damage, the player says so, and the file is exactly as it
// was after the player has run, been used and closed; no backup is made of it.
TEST_P (PlayerOnADamagedLibrary, SaysSoAndLeavesTheFileAsItWas)
{
    const auto database = files().database;
    test::buildLibrary (database, 300);
    test::damage (database, GetParam().damage);
    // Hash of the damaged file, taken before any player opens it.
    const auto before = test::fileHash (database);

    {
        // Scoped so the player is destroyed, and anything it writes at close is finished, before
        // the hash and the backups are checked.
        Player player (files());
        EXPECT_TRUE (test::waitUntil ([&] { return player.libraryProblem().has_value(); }, 30000));
        EXPECT_EQ (player.statusMessage(), GetParam().status);

        // What the user changes meanwhile stays in memory.
        player.setVolume (0.25);
        player.setShuffle (true);
        // A damaged library may load no songs, so the favourite and play steps run only when there
        // is at least one.
        if (! player.library().allSongs().empty())
        {
            const auto id = player.library().allSongs().front().id;
            player.library().setFavourite (id, true);
            player.library().recordPlay (id);
        }
        player.library().addFolder ("/media/another-drive");
        player.rescanLibrary();
        EXPECT_TRUE (test::waitUntil ([&] { return ! player.scanner().isScanning(); }, 10000));
        // A finished rescan must not replace the problem line with a scan line.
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

// Opens its own connection and returns the first column of the first row, or -1 when the query
// returns no row.
juce::int64 countIn (const juce::File& file, const juce::String& sql)
{
    Database db (file);
    Statement q (db, sql);
    return q.step() ? q.columnInt (0) : -1;
}

// The day's backup holds what the user did that day: the player's quit
// brings it up to date with the favourites, plays and playlists of the run,
// and there is still one backup a day.
TEST (PlayerBackups, TheDaysBackupIsBroughtUpToDateAtQuitWithTheUsersChanges)
{
    test::TempFolder temp;
    const auto noDevice = test::AlsaCapture::withoutDevices();
    const auto database = temp.file ("data/library.db");
    test::buildLibrary (database, 300);
    LibraryBackups backups (temp.file ("data/backups"));
    const Player::Files files { database, temp.file ("data/artwork"), backups.folder() };

    const auto favourites = "SELECT COUNT(*) FROM songs WHERE is_favourite = 1";
    // Counted before the run, so the toggled favourite must show up as a difference in the backup.
    const auto before = countIn (database, favourites);
    {
        Player player (files);
        const auto& songs = player.library().allSongs();
        // Toggling rather than setting guarantees a change, whatever the song's current state.
        player.library().setFavourite (songs[0].id, ! songs[0].isFavourite);
        player.library().recordPlay (songs[1].id);
        const auto playlist = player.library().createPlaylist ("Made today");
        player.library().addToPlaylist (playlist, { songs[2].id });
    }
    // Quitting wrote exactly one backup.
    ASSERT_EQ (backups.list().size(), 1);
    const auto first = backups.newest();
    EXPECT_NE (countIn (first, favourites), before);
    EXPECT_EQ (countIn (first, favourites), countIn (database, favourites));
    EXPECT_EQ (countIn (first, "SELECT COUNT(*) FROM play_history"), countIn (database, "SELECT COUNT(*) FROM play_history"));
    EXPECT_EQ (countIn (first, "SELECT COUNT(*) FROM playlists p JOIN playlist_songs s ON s.playlist_id = p.id "
                               "WHERE p.name = 'Made today'"), 1);

    // A second run of the same day: its change replaces the day's backup.
    juce::int64 marked = 0;
    {
        Player player (files);
        // Kept outside the scope so the backup can be checked for this song after the player is
        // destroyed.
        marked = player.library().allSongs()[3].id;
        player.library().setFavourite (marked, true);
    }
    ASSERT_EQ (backups.list().size(), 1);
    EXPECT_EQ (countIn (backups.newest(), "SELECT is_favourite FROM songs WHERE id = " + juce::String (marked)), 1);
}
} // namespace
} // namespace zelvo

#include "library/DatabaseSettings.h"
#include "PlaybackSignals.h"

#include "core/Settings.h"
#include "library/Database.h"
#include "playback/Player.h"
#include "support/AlsaCapture.h"
#include "support/SongRows.h"
#include "support/TempFolder.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// A file the library scanner wrote to the database after the player loaded
// the library: the row exists, the loaded library does not know it yet.
TEST (PlayerOpenFiles, PlaysAFileTheScannerHasJustWritten)
{
    test::TempFolder temp;
    test::AlsaCapture capture;
    temp.file ("data").createDirectory();
    Database db (temp.file ("data/library.db"));
    DatabaseSettings (db).set ("analysis.background", "0");

    Player player (Player::Files { temp.file ("data/library.db"), temp.file ("data/artwork") });
    const auto file = temp.file ("scanned.wav");
    ASSERT_TRUE (test::writeWavFile (file, test::signals::tone (440.0, 0.3f, 5.0, 44100.0), 44100.0));
    const auto id = test::insertSong (db, test::SongRow (file.getFullPathName()).withTitle ("Scanned").withDuration (5.0));
    ASSERT_NE (id, 0);
    ASSERT_FALSE (player.library().songById (id).has_value());

    player.openFiles ({ file.getFullPathName() });
    EXPECT_EQ (player.currentSongId(), id);
    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (player.statusMessage(), juce::String());
}
} // namespace
} // namespace zelvo

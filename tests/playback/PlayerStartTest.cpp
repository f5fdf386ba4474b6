#include "playback/Player.h"
#include "support/AlsaCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Without a working output the player still starts, and says why nothing will be heard.
TEST (PlayerStart, AnOutputThatCannotOpenShowsInTheStatusLine)
{
    test::TempFolder temp;
    const auto noDevice = test::AlsaCapture::withoutDevices();

    Player player (Player::Files { temp.file ("data/library.db"), temp.file ("data/artwork") });
    EXPECT_TRUE (player.statusMessage().startsWith ("Couldn't open the audio device: ")) << player.statusMessage();
    EXPECT_TRUE (player.engine().deviceError().isNotEmpty());
    EXPECT_TRUE (temp.file ("data/library.db").existsAsFile()); // only the data folder the caller named
    EXPECT_TRUE (temp.file ("data/artwork").isDirectory());
}
} // namespace
} // namespace zelvo

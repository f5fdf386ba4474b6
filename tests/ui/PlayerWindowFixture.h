#pragma once

#include "ThemedTest.h"
#include "XWindows.h"
#include "core/Settings.h"
#include "library/Database.h"
#include "playback/Player.h"
#include "support/AlsaCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/SongRows.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

#include <memory>

namespace zelvo::test
{
/** A real player on a data folder of the test's own, with a capturing audio
    device, for the windows and components that show it. */
class PlayerWindowTest : public ThemedTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File dataFolder() const { return temp.file ("data"); }
    juce::File music() const { return temp.file ("music"); }

    /** A short tone as a WAV file in the music folder. */
    juce::File writeSong (const juce::String& name, double seconds = 20.0);

    /** A song file and its library row (before the player starts). */
    juce::int64 addSong (const juce::String& title, const juce::String& artist);

    Settings& settings() { return player->settings(); }

    Player& start();

    TempFolder temp;
    ScopedEnvironment environment;
    std::unique_ptr<AlsaCapture> capture;
    std::unique_ptr<Database> db;
    std::unique_ptr<Player> player;
};
} // namespace zelvo::test

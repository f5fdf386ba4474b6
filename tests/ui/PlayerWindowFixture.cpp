/*
 * Sets up each player window test with its own temporary data and music folders, a capturing audio
 * device and a library database, and tears them down in reverse order. Songs are written as
 * sine-tone WAV files and inserted as library rows before start() builds the Player on the same
 * library.db path plus an artwork folder, so rows added earlier are there when the player opens
 * its library.
 */
#include "library/DatabaseSettings.h"
#include "PlayerWindowFixture.h"

#include "support/WavWriter.h"

#include <cmath>

namespace zelvo::test
{
void PlayerWindowTest::SetUp()
{
    ThemedTest::SetUp();
    XWindows::ignoreErrors();

    // The session bus address points at a path inside the test's own temp folder, not at the
    // desktop's bus.
    environment.set ("ZELVO_START_PAGE", "")
        .set ("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + temp.file ("no-bus").getFullPathName().toStdString())
        .set ("GTK_THEME", "");
    capture = std::make_unique<AlsaCapture>();
    dataFolder().createDirectory();
    music().createDirectory();
    db = std::make_unique<Database> (dataFolder().getChildFile ("library.db"));
    // Analysing the library would only compete with the test.
    DatabaseSettings (*db).set ("analysis.background", "0");
}

void PlayerWindowTest::TearDown()
{
    // Reset in the reverse order of creation, so the player goes first.
    player.reset();
    db.reset();
    capture.reset();
    ThemedTest::TearDown();
}

juce::File PlayerWindowTest::writeSong (const juce::String& name, double seconds)
{
    constexpr double rate = 44100.0;
    // The frame count is truncated: 20 s at 44100 Hz gives 882000 frames, and 0.5 s gives 22050.
    juce::AudioBuffer<float> tone (2, (int) (seconds * rate));
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        // A 440 Hz sine at amplitude 0.2, the same in both channels.
        const auto v = 0.2f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate);
        tone.setSample (0, i, v);
        tone.setSample (1, i, v);
    }
    const auto file = music().getChildFile (name + ".wav");
    EXPECT_TRUE (writeWavFile (file, tone, rate));
    return file;
}

juce::int64 PlayerWindowTest::addSong (const juce::String& title, const juce::String& artist)
{
    const auto file = writeSong (title);
    // The recorded duration of 20.0 matches writeSong's default length.
    return insertSong (*db, SongRow (file.getFullPathName()).withTitle (title).withArtist (artist).withDuration (20.0));
}

Player& PlayerWindowTest::start()
{
    // Call this after any addSong, because the player opens the same library.db the rows were
    // written to.
    player = std::make_unique<Player> (Player::Files { dataFolder().getChildFile ("library.db"), dataFolder().getChildFile ("artwork") });
    return *player;
}
} // namespace zelvo::test

#include "library/DatabaseSettings.h"
#include "online/OnlinePlayerFixture.h"

#include "core/Settings.h"
#include "library/Statement.h"
#include "support/WavWriter.h"

namespace zelvo::test
{
OnlinePlayerFixture::OnlinePlayerFixture()
{
    dataFolder().createDirectory();
    music().createDirectory();
    db = std::make_unique<Database> (dataFolder().getChildFile ("library.db"));
    setSetting ("analysis.background", "0");
    setSetting ("covers.online", "0");

    environment.set ("ZELVO_LRCLIB_URL", lrcLib.address())
        .set ("ZELVO_DEEZER_URL", covers.deezer.address())
        .set ("ZELVO_ITUNES_URL", covers.iTunes.address())
        .set ("ZELVO_LASTFM_URL", lastFm.server.address())
        .unset ("DBUS_SESSION_BUS_ADDRESS")
        .unset ("XDG_RUNTIME_DIR"); // no keyring: the Last.fm secrets last for the test
}

OnlinePlayerFixture::~OnlinePlayerFixture()
{
    // Ends the player in the destructor body, before any member it might use is destroyed.
    player.reset();
}

Player::SongId OnlinePlayerFixture::addSong (const juce::String& stem, const juce::String& artist, const juce::String& title,
                                             double seconds, const juce::String& album)
{
    const auto file = music().getChildFile (stem + ".wav");
    // The left channel gets a sine at 0.06 rad per sample (about 421 Hz at 44.1 kHz) with
    // amplitude 0.1; the right channel is a copy of it.
    juce::AudioBuffer<float> audio (2, (int) (seconds * 44100.0));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.1f * std::sin ((float) i * 0.06f));
    audio.copyFrom (1, 0, audio, 0, 0, audio.getNumSamples());
    EXPECT_TRUE (writeWavFile (file, audio, 44100.0));
    // The row's duration matches the length of the written file.
    return insertSong (*db, SongRow (file.getFullPathName()).withArtist (artist).withTitle (title).withAlbum (album).withDuration (seconds));
}

void OnlinePlayerFixture::setSetting (const juce::String& key, const juce::String& value)
{
    DatabaseSettings (*db).set (key, value);
}

Player& OnlinePlayerFixture::start()
{
    player = std::make_unique<Player> (Player::Files { dataFolder().getChildFile ("library.db"), artworkFolder() });
    return *player;
}

juce::String OnlinePlayerFixture::queryText (const juce::String& sql)
{
    Statement statement (*db, sql);
    // With no row the result is empty text; queryInt gives -1 instead.
    return statement.step() ? statement.columnText (0) : juce::String();
}

juce::int64 OnlinePlayerFixture::queryInt (const juce::String& sql)
{
    Statement statement (*db, sql);
    return statement.step() ? statement.columnInt (0) : -1;
}
} // namespace zelvo::test

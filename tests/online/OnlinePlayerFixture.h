#pragma once

#include "library/Database.h"
#include "playback/Player.h"
#include "support/AlsaCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/SongRows.h"
#include "support/StandInHttpServer.h"
#include "support/TempFolder.h"
#include "online/StandInCoverServices.h"
#include "online/StandInLastFm.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelvo::test
{
/** A player on a library of its own, with the paced ALSA device, whose
    online services are pointed at stand-in servers on 127.0.0.1 (each
    refusing until a test gives it a handler). Background analysis and the
    online cover search are off unless a test turns them on before start(). */
class OnlinePlayerFixture : public ::testing::Test
{
protected:
    OnlinePlayerFixture();
    ~OnlinePlayerFixture() override;

    juce::File dataFolder() const { return temp.file ("data"); }
    juce::File music() const { return temp.file ("music"); }
    juce::File artworkFolder() const { return dataFolder().getChildFile ("artwork"); }

    /** A song file of `seconds` of quiet tone and its library row. */
    Player::SongId addSong (const juce::String& stem, const juce::String& artist, const juce::String& title,
                            double seconds = 5.0, const juce::String& album = {});

    void setSetting (const juce::String& key, const juce::String& value);

    Player& start();
    void stopPlayer() { player.reset(); }

    /** One value of the first row the query gives, as text; empty without a row. */
    juce::String queryText (const juce::String& sql);
    juce::int64 queryInt (const juce::String& sql);

    TempFolder temp;
    ScopedEnvironment environment;
    AlsaCapture capture;
    std::unique_ptr<Database> db;
    StandInHttpServer lrcLib;
    StandInLastFm lastFm;
    StandInCoverServices covers;
    std::unique_ptr<Player> player;
};
} // namespace zelvo::test

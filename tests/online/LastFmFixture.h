#pragma once

#include "core/Settings.h"
#include "library/Database.h"
#include "library/DatabaseSettings.h"
#include "online/LastFm.h"
#include "online/StandInLastFm.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo::test
{
/** A library of its own with the stand-in's API key in its settings, and a
    Last.fm client on it (made by startClient) that talks to the stand-in. */
class LastFmFixture : public ::testing::Test
{
protected:
    LastFmFixture()
    {
        env.set ("ZELVO_LASTFM_URL", standIn.server.address());
        db = std::make_unique<Database> (databaseFile());
        settings = std::make_unique<DatabaseSettings> (*db);
        settings->set (settingKeys::lastfmApiKey, StandInLastFm::apiKey);
    }

    ~LastFmFixture() override { lastFm.reset(); }

    juce::File databaseFile() const { return temp.file ("library.db"); }

    LastFm& startClient()
    {
        lastFm = std::make_unique<LastFm> (databaseFile(), *settings);
        return *lastFm;
    }

    void logIn() { ASSERT_TRUE (StandInLastFm::logIn (*lastFm)); }

    TempFolder temp;
    ScopedEnvironment env;
    StandInLastFm standIn;
    std::unique_ptr<Database> db;
    std::unique_ptr<DatabaseSettings> settings;
    std::unique_ptr<LastFm> lastFm;
};
} // namespace zelvo::test

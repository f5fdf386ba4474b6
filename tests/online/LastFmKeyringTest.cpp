/*
 * Runs the Last.fm client against a real keyring daemon and checks that the shared secret and the
 * session key are stored there and never in the settings table or the database files. It also
 * checks that a restarted client finds its login in the keyring, that logging out removes only the
 * session key, and that secrets found in, or later written to, the settings move into the keyring.
 * The destructor logs out and removes the secret, so each test starts with an empty keyring.
 */
#include "online/Keyring.h"
#include "online/LastFmFixture.h"
#include "support/KeyringDaemon.h"

#include <gtest/gtest.h>

namespace zelvo
{
using test::StandInLastFm;

namespace
{
/** The Last.fm client with a real keyring: gnome-keyring-daemon on a private bus. */
class LastFmKeyringTest : public test::LastFmFixture
{
protected:
    // The daemon is shared for the whole process, and the fixture only keeps a reference to it.
    LastFmKeyringTest() : keyring (test::KeyringDaemon::forThisProcess()) {}

    ~LastFmKeyringTest() override
    {
        // Logging out first removes the session key. The secret is then removed directly, because
        // logging out keeps it.
        if (lastFm != nullptr)
            lastFm->logout();
        Keyring().remove (LastFmSecrets::secretName);
    }

    /** Whether the text occurs anywhere in the database's files. */
    bool databaseHolds (const std::string& text)
    {
        // The -wal and -journal files are searched too, since SQLite can hold newly written pages
        // there. A file that does not exist simply fails to load and is skipped.
        for (auto name : { "library.db", "library.db-wal", "library.db-journal" })
        {
            juce::MemoryBlock bytes;
            if (temp.file (name).loadFileAsData (bytes)
                && std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()).find (text) != std::string::npos)
                return true;
        }
        return false;
    }

    test::KeyringDaemon& keyring;
};
} // namespace

TEST_F (LastFmKeyringTest, TheSecretAndTheSessionKeyLiveInTheKeyringOnly)
{
    ASSERT_TRUE (keyring.isReady());
    auto& client = startClient();
    client.setSharedSecret (StandInLastFm::secret);
    logIn();
    EXPECT_TRUE (client.isLoggedIn());
    // The keyring is reachable, so secrets are not limited to this run.
    EXPECT_FALSE (client.secretsKeptForThisRunOnly());

    EXPECT_EQ (keyring.lookUp ("lastfm.session"), StandInLastFm::sessionKey);
    EXPECT_EQ (keyring.lookUp ("lastfm.secret"), StandInLastFm::secret);
    EXPECT_FALSE (settings->contains ("lastfm.session"));
    EXPECT_FALSE (settings->contains ("lastfm.secret"));
    EXPECT_EQ (settings->get (settingKeys::lastfmUser), "listener");
    // Searches the raw bytes of the database files, so a secret written anywhere, not just in
    // settings, would be caught.
    EXPECT_FALSE (databaseHolds (StandInLastFm::sessionKey));
    EXPECT_FALSE (databaseHolds (StandInLastFm::secret));

    // The next run finds the login in the keyring.
    lastFm.reset();
    EXPECT_TRUE (startClient().isLoggedIn());

    // Logging out takes the session key out of the keyring.
    lastFm->logout();
    EXPECT_FALSE (lastFm->isLoggedIn());
    EXPECT_EQ (keyring.lookUp ("lastfm.session"), "");
    EXPECT_EQ (keyring.lookUp ("lastfm.secret"), StandInLastFm::secret);
}

TEST_F (LastFmKeyringTest, SecretsFoundInTheSettingsMoveToTheKeyring)
{
    ASSERT_TRUE (keyring.isReady());
    settings->set ("lastfm.secret", StandInLastFm::secret);
    settings->set ("lastfm.session", StandInLastFm::sessionKey);

    auto& client = startClient();
    EXPECT_FALSE (settings->contains ("lastfm.secret"));
    EXPECT_FALSE (settings->contains ("lastfm.session"));
    EXPECT_TRUE (client.isLoggedIn());
    EXPECT_EQ (keyring.lookUp ("lastfm.session"), StandInLastFm::sessionKey);

    // Written there while it runs, a secret moves at once.
    settings->set ("lastfm.secret", "another-secret");
    EXPECT_FALSE (settings->contains ("lastfm.secret"));
    EXPECT_EQ (keyring.lookUp ("lastfm.secret"), "another-secret");
}
} // namespace zelvo

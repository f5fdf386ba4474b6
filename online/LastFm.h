#pragma once

#include "core/LivenessFlag.h"
#include "library/ScrobbleQueue.h"
#include "library/Song.h"
#include "online/Keyring.h"
#include "online/LastFmReplies.h"
#include "online/LastFmSecrets.h"
#include "online/ServicePool.h"

#include "core/Settings.h"

#include <functional>
#include <vector>

namespace zelvo
{
/** The Last.fm client: logs the user in with their own API key and shared
    secret, announces what is playing, scrobbles finished plays through a
    queue in the database that survives being offline, and fetches similar
    tracks. Calls run one at a time on the "Last.fm" thread; callbacks come
    back on the message thread while this object lives.

    The API key and user name are settings; the shared secret and the
    session key are kept in the desktop's keyring (LastFmSecrets). */
class LastFm : private Settings::Listener
{
public:
    using SimilarTrack = LastFmSimilarTrack;

    LastFm (const juce::File& databaseFile, Settings& settings);
    ~LastFm() override;

    /** The callback gets success and the text to show. */
    void login (const juce::String& userName, const juce::String& password,
                std::function<void (bool success, const juce::String& message)> callback);
    /** Forgets the session and the user, and empties the queue so that no
        play goes to another account. */
    void logout();

    void nowPlaying (const Song& song);
    /** Queues the play (startedAt in Unix seconds) and sends the queue. */
    void scrobble (const Song& song, juce::int64 startedAt);
    void similarTracks (const juce::String& artist, const juce::String& title,
                        std::function<void (const std::vector<SimilarTrack>&)> callback);

    /** For the settings page. */
    void setSharedSecret (const juce::String& secret);
    bool hasApiCredentials() const;
    bool isLoggedIn() const;
    juce::String userName() const;
    /** No keyring answered: the secret and the login last only until the program ends. */
    bool secretsKeptForThisRunOnly() const { return secrets.keptForThisRunOnly(); }

    /** Scrobbles waiting to be sent. */
    int queuedScrobbles() { return queue.size(); }
    /** Calls queued or running. */
    int jobCount() const { return pool.jobCount(); }

    /** At most this many scrobbles go out per flush. */
    static constexpr int scrobblesPerFlush = 50;

private:
    struct Credentials
    {
        juce::String apiKey, secret, sessionKey;
    };

    Credentials credentials() const;
    void queueFlush();
    void settingChanged (const juce::String& key) override;

    Settings& settings;
    Keyring keyring;
    mutable LastFmSecrets secrets { settings, keyring }; // loads from the keyring when first asked
    ScrobbleQueue queue;
    LivenessFlag alive;
    ServicePool pool { "Last.fm" };

    JUCE_DECLARE_NON_COPYABLE (LastFm)
};
} // namespace zelvo

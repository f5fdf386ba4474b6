#pragma once

#include "core/LivenessFlag.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace zelvo
{
class Player;

/** The Last.fm account as the settings page works it: the API key and the
    shared secret the user commits, login and logout through the player's
    client, and the line that says where the account stands. It owns no
    control: the page hands it what was typed and follows onChange. */
class LastFmAccountFlow
{
public:
    explicit LastFmAccountFlow (Player& player);
    ~LastFmAccountFlow();

    enum class Change
    {
        status,         // only the status line changed
        account,        // what the account shows changed: read it all again
        secretTaken,    // the typed secret is stored: the field can be emptied
        loginAnswered   // the service answered a login: the password is spent
    };

    /** Called on the message thread after each change. */
    std::function<void (Change)> onChange;

    /** Stores the typed key (trimmed) when it differs from the stored one. */
    void commitApiKey (const juce::String& typed);

    /** Stores the typed secret in the keyring; an empty field keeps the stored one. */
    void commitSecret (const juce::String& typed);

    /** Logs out when logged in; otherwise stores what was typed for the key
        and the secret and logs in with the user name and password. */
    void logInOrOut (const juce::String& apiKey, const juce::String& secret, const juce::String& user, const juce::String& password);

    /** Opens the service's page for a new API account in the browser. */
    void openApiAccountPage();

    juce::String storedApiKey() const;
    bool isLoggedIn() const;
    bool hasStoredSecret() const;

    /** "Log in", or "Log out" and the user's name. */
    juce::String loginButtonText() const;

    /** The last login's or logout's word until the next, else where the
        account stands; with a note when no keyring keeps the secrets. */
    juce::String statusText() const;

    /** Where "Get an API key" leads: the service's page for a new API account. */
    static constexpr const char* apiAccountAddress = "https://www.last.fm/api/account/create";

private:
    void tell (Change change);
    void storeSecret (const juce::String& typed);

    Player& player;
    juce::String lastWord; // the last login's or logout's word, until the next
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (LastFmAccountFlow)
};
} // namespace zelvo

#pragma once

#include "online/Keyring.h"

namespace zelvo
{
class Settings;

/** The Last.fm shared secret and session key. They live in the desktop's
    keyring; where no keyring answers they are kept in memory for this run
    only. Never in the settings table: any found there (from an older
    version, or written by mistake) are moved out at once. Message thread only. */
class LastFmSecrets
{
public:
    LastFmSecrets (Settings& settings, Keyring& keyring);

    /** Read from the keyring on first use, so that a program that never
        uses Last.fm never asks the keyring (which may want to be unlocked). */
    const juce::String& secret();
    const juce::String& sessionKey();

    void setSecret (const juce::String& value);
    void setSessionKey (const juce::String& value);
    /** Forgets the session key, in the keyring too. */
    void clearSessionKey();

    /** True when the keyring could not be reached, so that the secrets last only until the program ends. */
    bool keptForThisRunOnly() { loadOnce(); return ! keyring.isReachable(); }

    /** Moves secrets written to the settings table into the keyring. */
    void takeOverFromSettings();

    static constexpr const char* secretName = "lastfm.secret";
    static constexpr const char* sessionName = "lastfm.session";

private:
    void keep (const char* name, juce::String& field, const juce::String& value);
    void loadOnce();

    Settings& settings;
    Keyring& keyring;
    juce::String sharedSecret;
    juce::String session;
    bool loaded = false;
};
} // namespace zelvo

/*
 * Holds the Last.fm shared secret and session key in memory, backed by the keyring. Construction
 * first moves any values found in the settings table into the keyring. Reads go through loadOnce,
 * which fills each still-empty field from the keyring the first time any accessor or setter runs.
 * Setters write the field and the keyring together, and an empty value removes the keyring entry.
 */
#include "online/LastFmSecrets.h"

#include "core/Log.h"
#include "core/Settings.h"

namespace zelvo
{
LastFmSecrets::LastFmSecrets (Settings& s, Keyring& k) : settings (s), keyring (k)
{
    takeOverFromSettings();
}

void LastFmSecrets::loadOnce()
{
    if (loaded)
        return;
    // Set before the loads, so the keyring is asked at most once per object, even when it returns
    // nothing.
    loaded = true;
    // A field already filled, e.g. by takeOverFromSettings during construction, is not overwritten
    // by the keyring's stored value.
    if (sharedSecret.isEmpty())
        sharedSecret = keyring.load (secretName).value_or (juce::String());
    if (session.isEmpty())
        session = keyring.load (sessionName).value_or (juce::String());
}

const juce::String& LastFmSecrets::secret()
{
    loadOnce();
    return sharedSecret;
}

const juce::String& LastFmSecrets::sessionKey()
{
    loadOnce();
    return session;
}

void LastFmSecrets::keep (const char* name, juce::String& field, const juce::String& value)
{
    // Loading first means a later loadOnce cannot replace the value written here.
    loadOnce();
    field = value;
    // When storing fails, the value still stays in the field, so it lasts for this run; a failed
    // remove for an empty value is not reported.
    const bool kept = value.isEmpty() ? keyring.remove (name) : keyring.store (name, value);
    if (! kept && value.isNotEmpty())
        Log::warning ("lastfm", "No desktop keyring answered; the Last.fm login lasts until ZELVO ends");
}

void LastFmSecrets::setSecret (const juce::String& value)
{
    // Only the secret is trimmed; the session key is stored exactly as given.
    keep (secretName, sharedSecret, value.trim());
}

void LastFmSecrets::setSessionKey (const juce::String& value)
{
    keep (sessionName, session, value);
}

void LastFmSecrets::clearSessionKey()
{
    loadOnce();
    session = {};
    keyring.remove (sessionName);
}

void LastFmSecrets::takeOverFromSettings()
{
    if (settings.contains (settingKeys::lastfmSecret.name))
    {
        const auto value = settings.get (settingKeys::lastfmSecret);
        // Removed from settings before it is stored, even when empty, so the settings table never
        // keeps the value.
        settings.remove (settingKeys::lastfmSecret);
        if (value.isNotEmpty())
            setSecret (value);
    }

    if (settings.contains (settingKeys::lastfmSession.name))
    {
        const auto value = settings.get (settingKeys::lastfmSession);
        settings.remove (settingKeys::lastfmSession);
        if (value.isNotEmpty())
            setSessionKey (value);
    }
}
} // namespace zelvo

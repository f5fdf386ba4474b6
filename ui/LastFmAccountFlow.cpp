/*
 * Turns what the settings page typed into changes to the Last.fm account. The API key goes into
 * the settings and the shared secret goes to the player's Last.fm client, which also logs in and
 * out. Each step is reported through onChange with a Change that says how much the page must read
 * again. The login answer and the browser opener call back later, so they hold a shared liveness
 * flag and return early once the destructor has cleared it. lastWord keeps the last login or
 * logout message and takes the place of the computed status line.
 */
#include "ui/LastFmAccountFlow.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/DesktopOpener.h"

namespace zelvo
{
LastFmAccountFlow::LastFmAccountFlow (Player& playerToUse) : player (playerToUse)
{
}

LastFmAccountFlow::~LastFmAccountFlow()
{
    // Clearing the flag makes any login or browser callback still pending return without touching
    // this destroyed object.
    alive.clear();
}

void LastFmAccountFlow::tell (Change change)
{
    if (onChange != nullptr)
        onChange (change);
}

void LastFmAccountFlow::commitApiKey (const juce::String& typed)
{
    const auto text = typed.trim();
    auto& settings = player.settings();
    // Unchanged keys are not written again, so committing on both Return and focus loss costs one
    // write; the page is told either way.
    if (text != settings.get (settingKeys::lastfmApiKey))
        settings.set (settingKeys::lastfmApiKey, text);
    tell (Change::account);
}

void LastFmAccountFlow::storeSecret (const juce::String& typed)
{
    // An empty field means "keep the stored secret": it is never shown, so
    // leaving the field must not erase it.
    if (const auto text = typed.trim(); text.isNotEmpty())
    {
        player.lastFm().setSharedSecret (text);
        // secretTaken lets the page empty the field; the secret itself is never shown again.
        tell (Change::secretTaken);
    }
}

void LastFmAccountFlow::commitSecret (const juce::String& typed)
{
    storeSecret (typed);
    // Sent even when the field was empty and nothing was stored.
    tell (Change::account);
}

void LastFmAccountFlow::logInOrOut (const juce::String& apiKey, const juce::String& secret, const juce::String& user,
                                    const juce::String& password)
{
    auto& lastFm = player.lastFm();
    if (lastFm.isLoggedIn())
    {
        lastFm.logout();
        // Setting lastWord makes statusText show this rather than the stored account state.
        lastWord = "Logged out";
        tell (Change::account);
        return;
    }

    // Stored unconditionally, even when empty or unchanged, so the login uses exactly what the
    // fields hold.
    player.settings().set (settingKeys::lastfmApiKey, apiKey.trim());
    storeSecret (secret);

    lastWord = "Logging in...";
    tell (Change::status);

    const auto flag = alive.share();
    // The user name is trimmed but the password is not; the success flag is ignored, so the
    // service's message becomes the status either way.
    lastFm.login (user.trim(), password, [this, flag] (bool, const juce::String& message) {
        if (! flag->load())
            return;
        lastWord = message;
        tell (Change::loginAnswered);
    });
}

void LastFmAccountFlow::openApiAccountPage()
{
    const auto flag = alive.share();
    DesktopOpener::open (player.networkPool(), apiAccountAddress, [this, flag] (bool opened) {
        // Only a failure to open is reported, and only while this object still lives.
        if (flag->load() && ! opened)
            player.setStatusMessage (juce::String ("Couldn't open the browser; the address is ") + apiAccountAddress);
    });
}

juce::String LastFmAccountFlow::storedApiKey() const
{
    return player.settings().get (settingKeys::lastfmApiKey);
}

bool LastFmAccountFlow::isLoggedIn() const
{
    return player.lastFm().isLoggedIn();
}

bool LastFmAccountFlow::hasStoredSecret() const
{
    return player.lastFm().hasApiCredentials();
}

juce::String LastFmAccountFlow::loginButtonText() const
{
    auto& lastFm = player.lastFm();
    return lastFm.isLoggedIn() ? "Log out " + lastFm.userName() : juce::String ("Log in");
}

juce::String LastFmAccountFlow::statusText() const
{
    auto& lastFm = player.lastFm();
    // Priority: a login or logout word, then logged in, then credentials present, then none. For
    // example, after a logout with no key, "Logged out" shows, not "No API key yet".
    juce::String text = lastWord.isNotEmpty()        ? lastWord
                        : lastFm.isLoggedIn()        ? "Logged in as " + lastFm.userName()
                        : lastFm.hasApiCredentials() ? juce::String ("Not logged in")
                                                     : juce::String ("No API key yet");
    // The keyring note is appended to whichever line was chosen.
    if (lastFm.secretsKeptForThisRunOnly())
        text = joinSubtitle ({ text, "No keyring is available: the secret and the login last only until ZELVO quits" });
    return text;
}
} // namespace zelvo

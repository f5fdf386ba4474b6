#pragma once

#include "ui/Icons.h"
#include "ui/LastFmAccountFlow.h"
#include "ui/PillButton.h"
#include "ui/SettingsSection.h"

namespace zelvo
{
/** "Last.fm": the fields for the API key, the shared secret and the login,
    the login button, the account's status line and the scrobble switches.
    It lays them out and hands what is typed to the account flow. */
class LastFmSection : public SettingsSection
{
public:
    LastFmSection (Settings& settings, LastFmAccountFlow& account);
    ~LastFmSection() override;

    /** Re-reads the switches and the account; spares a field being typed in. */
    void refresh() override;

    /** Called when the account changed and the page should read it again. */
    std::function<void()> onAccountChanged;

    juce::ToggleButton& getScrobbleToggle() noexcept { return scrobble; }
    juce::ToggleButton& getNowPlayingToggle() noexcept { return nowPlaying; }
    juce::TextEditor& getApiKeyEditor() noexcept { return apiKey; }
    juce::TextEditor& getSecretEditor() noexcept { return secret; }
    juce::TextEditor& getUserEditor() noexcept { return user; }
    juce::TextEditor& getPasswordEditor() noexcept { return password; }
    juce::TextButton& getLoginButton() noexcept { return login; }
    PillButton& getApiKeyButton() noexcept { return getKey; }

protected:
    int layOutBody (juce::Rectangle<int> column) override;
    void paintBody (juce::Graphics& g) override;

private:
    void accountChanged (LastFmAccountFlow::Change change);
    void logInOrOut();
    int loginButtonWidth() const;

    Settings& settings;
    LastFmAccountFlow& account;

    juce::TextEditor apiKey, secret, user, password;
    PillButton getKey { "Get an API key", Icons::openInNew };
    juce::TextButton login;
    juce::ToggleButton scrobble, nowPlaying;
    juce::Rectangle<int> statusArea;
};
} // namespace zelvo

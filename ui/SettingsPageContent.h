#pragma once

#include "core/Settings.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/PillButton.h"
#include "ui/SettingsPage.h"
#include "ui/SystemFileChooser.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>
#include <vector>

namespace zelvo
{
/** Everything the settings page scrolls through: the library's folders,
    then one section per group of settings, then the About block. */
class SettingsPage::Content : public juce::Component,
                              private Settings::Listener,
                              private juce::ChangeListener,
                              private juce::ComponentListener
{
public:
    explicit Content (Player& player);
    ~Content() override;

    /** Re-reads everything shown and lays the content out again. */
    void refresh();

    /** Re-reads only what the player's own changes touch (keylock, the
        status line), so that a playing song's ticks never walk the library. */
    void refreshPlayerState();

    /** The height the content needs at that width. */
    int contentHeightFor (int width);

    /** Called when the content's height may have changed (the page sizes it). */
    std::function<void()> onLayoutChanged;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // What tests and the page reach.
    PillButton& getAddFolderButton() noexcept { return addFolder; }
    PillButton& getRescanButton() noexcept { return rescan; }
    PillButton& getRestoreButton() noexcept { return restore; }
    PillButton& getDataFolderButton() noexcept { return dataFolder; }
    juce::ComboBox& getThemeBox() noexcept { return theme; }
    juce::ToggleButton& getKeylockToggle() noexcept { return keylock; }
    juce::ToggleButton& getAnalysisToggle() noexcept { return analysis; }
    juce::ToggleButton& getLyricsToggle() noexcept { return lyrics; }
    juce::ToggleButton& getCoversToggle() noexcept { return covers; }
    juce::ToggleButton& getHideOnCloseToggle() noexcept { return hideOnClose; }
    juce::ToggleButton& getMiniOnTopToggle() noexcept { return miniOnTop; }
    juce::ToggleButton& getScrobbleToggle() noexcept { return scrobble; }
    juce::ToggleButton& getNowPlayingToggle() noexcept { return nowPlaying; }
    juce::TextEditor& getApiKeyEditor() noexcept { return apiKey; }
    juce::TextEditor& getSecretEditor() noexcept { return secret; }
    juce::TextEditor& getUserEditor() noexcept { return user; }
    juce::TextEditor& getPasswordEditor() noexcept { return password; }
    juce::TextButton& getLoginButton() noexcept { return login; }
    PillButton& getApiKeyButton() noexcept { return getKey; }
    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return *deviceSelector; }
    const juce::StringArray& getFolders() const noexcept { return folders; }
    IconButton* getRemoveButton (int row) const noexcept { return removeButtons[row]; }

    struct Section
    {
        juce::Rectangle<int> bounds; // the title's rectangle
        juce::String title;
        juce::String description;
    };
    const std::vector<Section>& getSections() const noexcept { return sections; }

    /** What the question before removing a folder says. */
    static juce::String removeFolderMessage (const juce::String& path);

    /** A folder row's text: the path, marked when the folder is not there. */
    juce::String folderRowText (int row) const;

    /** The status lines' texts, as painted. */
    juce::String libraryStatusText() const;
    const juce::String& analysisStatusText() const noexcept { return analysisLine; }
    juce::String lastFmStatusText() const;
    juce::String aboutHeadline() const;
    const juce::String& aboutText() const noexcept { return aboutLines; }

    /** Where "Get an API key" leads: the service's page for a new API account. */
    static constexpr const char* apiAccountAddress = "https://www.last.fm/api/account/create";

    static constexpr int columnX = 40;
    static constexpr int maxColumnWidth = 720;

private:
    void settingChanged (const juce::String& key) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    /** Places every control for the width; returns the content's height. */
    int layout (int width);
    void makeRemoveButtons();
    /** The library's figures for the analysis line and the About block. */
    void countLibrary();
    void addSection (int& y, int m, const juce::String& title, const juce::String& description);
    void addToggle (juce::ToggleButton& toggle, const juce::String& text, std::function<void (bool)> onToggle);

    void chooseFolder();
    void addChosenFolder (const juce::File& folder);
    void confirmRemoveFolder (const juce::String& path);
    void restoreRemovedSongs();
    void setBooleanSetting (const SettingKey& key, bool on);
    void setUpLastFm();
    void commitApiKey();
    void commitSecret();
    void logInOrOut();

    void paintStatusLine (juce::Graphics& g, int y, const juce::String& text) const;

    Player& player;
    Settings& settings;

    PillButton addFolder { "Add folder", Icons::add };
    PillButton rescan { "Rescan", Icons::refresh };
    PillButton restore { "", Icons::restartAlt };
    juce::OwnedArray<IconButton> removeButtons;
    juce::ComboBox theme;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    juce::ToggleButton keylock, analysis, lyrics, covers, hideOnClose, miniOnTop;
    PillButton dataFolder { "Open data folder", Icons::folder };

    juce::TextEditor apiKey, secret, user, password;
    PillButton getKey { "Get an API key", Icons::openInNew };
    juce::TextButton login;
    juce::ToggleButton scrobble, nowPlaying;
    juce::String lastFmMessage; // the last login's or logout's word, until the next

    juce::StringArray folders;
    juce::String analysisLine, aboutLines;
    std::vector<juce::Rectangle<int>> rows;
    std::vector<Section> sections;
    int libraryStatusY = 0, analysisStatusY = 0, lastFmStatusY = 0, aboutY = 0;
    bool layingOut = false;

    SystemFileChooser chooser;
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (Content)
};
} // namespace zelvo

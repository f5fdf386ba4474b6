#pragma once

#include "core/Settings.h"
#include "ui/AboutSection.h"
#include "ui/AppearanceSection.h"
#include "ui/AudioOutputSection.h"
#include "ui/LastFmAccountFlow.h"
#include "ui/LastFmSection.h"
#include "ui/LibraryFolderActions.h"
#include "ui/MusicFoldersSection.h"
#include "ui/PlaybackSection.h"
#include "ui/SettingsPage.h"
#include "ui/WindowSection.h"

#include <functional>
#include <vector>

namespace zelvo
{
/** Everything the settings page scrolls through: one section per group of
    settings, stacked from the library's folders down to the About block. */
class SettingsPage::Content : public juce::Component,
                              private Settings::Listener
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

    void resized() override;

    // What tests and the page reach.
    PillButton& getAddFolderButton() noexcept { return folderSection.getAddFolderButton(); }
    PillButton& getRescanButton() noexcept { return folderSection.getRescanButton(); }
    PillButton& getRestoreButton() noexcept { return folderSection.getRestoreButton(); }
    PillButton& getDataFolderButton() noexcept { return aboutSection.getDataFolderButton(); }
    juce::ComboBox& getThemeBox() noexcept { return appearanceSection.getThemeBox(); }
    juce::ToggleButton& getKeylockToggle() noexcept { return playbackSection.getKeylockToggle(); }
    juce::ToggleButton& getAnalysisToggle() noexcept { return playbackSection.getAnalysisToggle(); }
    juce::ToggleButton& getLyricsToggle() noexcept { return playbackSection.getLyricsToggle(); }
    juce::ToggleButton& getCoversToggle() noexcept { return playbackSection.getCoversToggle(); }
    juce::ToggleButton& getHideOnCloseToggle() noexcept { return windowSection.getHideOnCloseToggle(); }
    juce::ToggleButton& getMiniOnTopToggle() noexcept { return windowSection.getMiniOnTopToggle(); }
    juce::ToggleButton& getScrobbleToggle() noexcept { return lastFmSection.getScrobbleToggle(); }
    juce::ToggleButton& getNowPlayingToggle() noexcept { return lastFmSection.getNowPlayingToggle(); }
    juce::TextEditor& getApiKeyEditor() noexcept { return lastFmSection.getApiKeyEditor(); }
    juce::TextEditor& getSecretEditor() noexcept { return lastFmSection.getSecretEditor(); }
    juce::TextEditor& getUserEditor() noexcept { return lastFmSection.getUserEditor(); }
    juce::TextEditor& getPasswordEditor() noexcept { return lastFmSection.getPasswordEditor(); }
    juce::TextButton& getLoginButton() noexcept { return lastFmSection.getLoginButton(); }
    PillButton& getApiKeyButton() noexcept { return lastFmSection.getApiKeyButton(); }
    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return audioSection.getDeviceSelector(); }
    const juce::StringArray& getFolders() const noexcept { return folderSection.getFolders(); }
    IconButton* getRemoveButton (int row) const noexcept { return folderSection.getRemoveButton (row); }

    struct Section
    {
        juce::Rectangle<int> bounds; // the title's rectangle, in the content
        juce::String title;
        juce::String description;
    };
    const std::vector<Section>& getSections() const noexcept { return sections; }

    /** The section components, top to bottom. */
    std::vector<SettingsSection*> sectionComponents() noexcept;

    /** What the question before removing a folder says. */
    static juce::String removeFolderMessage (const juce::String& path) { return LibraryFolderActions::removeFolderMessage (path); }

    /** A folder row's text: the path, marked when the folder is not there. */
    juce::String folderRowText (int row) const { return FolderRow::textFor (getFolders()[row]); }

    /** The status lines' texts, as painted. */
    juce::String libraryStatusText() const { return folderSection.statusText(); }
    const juce::String& analysisStatusText() const noexcept { return playbackSection.analysisLine(); }
    juce::String lastFmStatusText() const { return lastFmAccount.statusText(); }
    juce::String aboutHeadline() const { return AboutSection::headline(); }
    const juce::String& aboutText() const noexcept { return aboutSection.getText(); }

    /** Where "Get an API key" leads: the service's page for a new API account. */
    static constexpr const char* apiAccountAddress = LastFmAccountFlow::apiAccountAddress;

    static constexpr int columnX = SettingsSection::columnX;
    static constexpr int maxColumnWidth = SettingsSection::maxColumnWidth;

private:
    void settingChanged (const juce::String& key) override;

    /** Stacks the sections for the width; returns the content's height. */
    int layout (int width);
    void sectionHeightChanged();

    Player& player;
    Settings& settings;

    LibraryFolderActions folderActions;
    LastFmAccountFlow lastFmAccount;

    MusicFoldersSection folderSection;
    AppearanceSection appearanceSection;
    AudioOutputSection audioSection;
    PlaybackSection playbackSection;
    LastFmSection lastFmSection;
    WindowSection windowSection;
    AboutSection aboutSection;

    std::vector<Section> sections;
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE (Content)
};
} // namespace zelvo

#include "ui/SettingsPageContent.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/DesktopOpener.h"
#include "ui/Dialogs.h"
#include "ui/FileManager.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
constexpr int titleHeight = 30;
constexpr int descriptionOffset = 28;
constexpr int rowHeight = 36;
constexpr int rowPitch = 40;
constexpr int togglePitch = 44;
constexpr int statusHeight = 20;
constexpr int selectorFallbackHeight = 160;
constexpr int aboutTextHeight = 80;

const char* const libraryDescription = "ZELVO watches these folders for music. Scans run at start-up and when you press Rescan.";
const char* const lastFmDescription = "Scrobbling needs your own API key and shared secret from Last.fm (free). "
                                      "Your password is only sent to Last.fm once, to log in.";
const char* const audioDescription = "Output device and buffer size. Smaller buffers respond faster; larger ones are safer on a busy machine.";

juce::String themeSettingFor (int comboId)
{
    return comboId == 2 ? "light" : comboId == 3 ? "system" : "dark";
}

int comboIdFor (const juce::String& setting)
{
    return setting == "light" ? 2 : setting == "system" ? 3 : 1;
}
} // namespace

SettingsPage::Content::Content (Player& playerToUse)
    : player (playerToUse), settings (playerToUse.settings())
{
    addFolder.setPrimary (true);
    addFolder.setTooltip ("Add a folder of music to the library");
    addFolder.onClick = [this] { chooseFolder(); };

    rescan.setTooltip ("Look for new, changed and removed files in the library folders");
    rescan.onClick = [this] { player.rescanLibrary(); };

    restore.setTooltip ("Bring back the songs you removed from the library; the next scan adds them again");
    restore.onClick = [this] { restoreRemovedSongs(); };

    for (auto* button : { &addFolder, &rescan, &restore })
        addAndMakeVisible (button);

    theme.addItem ("Dark", 1);
    theme.addItem ("Light", 2);
    theme.addItem ("Same as system", 3);
    theme.setTooltip ("Colours of the windows");
    theme.onChange = [this] {
        if (const auto id = theme.getSelectedId(); id != 0)
            settings.set (settingKeys::uiTheme, themeSettingFor (id));
    };
    addAndMakeVisible (theme);

    // Stereo output only, and the buffer size shown, so the choice that
    // matters for playback is all there is to make.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (player.engine().deviceManager(), 0, 0, 2, 2,
                                                                            false, false, true, false);
    deviceSelector->addComponentListener (this);
    addAndMakeVisible (*deviceSelector);
    player.engine().deviceManager().addChangeListener (this);

    addToggle (keylock, "Keylock: keep the pitch when changing speed", [this] (bool on) { player.setKeylock (on); });
    addToggle (analysis, "Analyse BPM and key for the whole library in the background", [this] (bool on) {
        setBooleanSetting (settingKeys::analysisBackground, on);
        player.analysisQueue().setBackgroundEnabled (on);
        if (on)
            player.analysisQueue().notify();
    });
    addToggle (lyrics, "Look up lyrics online (LRCLIB) when a song has none",
               [this] (bool on) { setBooleanSetting (settingKeys::lyricsOnline, on); });
    addToggle (covers, "Find covers online (Deezer, iTunes) for every song in the library that has none, in the background",
               [this] (bool on) { setBooleanSetting (settingKeys::coversOnline, on); });
    setUpLastFm();

    addToggle (hideOnClose, "Closing the window keeps ZELVO playing in the system tray",
               [this] (bool on) { setBooleanSetting (settingKeys::windowHideOnClose, on); });
    addToggle (miniOnTop, "Keep the mini player on top of other windows",
               [this] (bool on) { setBooleanSetting (settingKeys::miniAlwaysOnTop, on); });

    dataFolder.setTooltip ("Show the folder holding the library database, covers and log");
    dataFolder.onClick = [this] {
        const auto folder = player.files().database.getParentDirectory();
        const auto flag = alive.share();
        FileManager::showFolder (player.networkPool(), folder, [this, flag] (FileManager::Outcome outcome) {
            if (flag->load() && outcome == FileManager::Outcome::failed)
                player.setStatusMessage ("Couldn't open the data folder");
        });
    };
    addAndMakeVisible (dataFolder);

    settings.addListener (this);
    refresh();
}

SettingsPage::Content::~Content()
{
    alive.clear();
    settings.removeListener (this);
    player.engine().deviceManager().removeChangeListener (this);
    deviceSelector->removeComponentListener (this);
}

void SettingsPage::Content::addToggle (juce::ToggleButton& toggle, const juce::String& text, std::function<void (bool)> onToggle)
{
    toggle.setButtonText (text);
    toggle.onClick = [&toggle, onToggle = std::move (onToggle)] { onToggle (toggle.getToggleState()); };
    addAndMakeVisible (toggle);
}

void SettingsPage::Content::setUpLastFm()
{
    const auto font = Theme::get().font (14.0f, FontWeight::Regular);
    const std::pair<juce::TextEditor*, const char*> editors[] = {
        { &apiKey, "API key" }, { &secret, "Shared secret" }, { &user, "Last.fm user name" }, { &password, "Password" }
    };
    for (const auto& [editor, hint] : editors)
    {
        editor->setFont (font);
        editor->setIndents (12, 8);
        editor->setTooltip (hint);
        editor->setSelectAllWhenFocused (true);
        addAndMakeVisible (*editor);
    }

    // The secret is never shown: a stored one stays in the keyring, and what
    // is typed is masked like the password.
    secret.setPasswordCharacter ((juce::juce_wchar) 0x2022);
    password.setPasswordCharacter ((juce::juce_wchar) 0x2022);

    apiKey.onReturnKey = [this] { commitApiKey(); };
    apiKey.onFocusLost = [this] { commitApiKey(); };
    secret.onReturnKey = [this] { commitSecret(); };
    secret.onFocusLost = [this] { commitSecret(); };
    password.onReturnKey = [this] { logInOrOut(); };

    getKey.setTooltip ("Open Last.fm's page for a new API account in the browser");
    getKey.onClick = [this] {
        const auto flag = alive.share();
        DesktopOpener::open (player.networkPool(), apiAccountAddress, [this, flag] (bool opened) {
            if (flag->load() && ! opened)
                player.setStatusMessage (juce::String ("Couldn't open the browser; the address is ") + apiAccountAddress);
        });
    };
    addAndMakeVisible (getKey);

    login.onClick = [this] { logInOrOut(); };
    addAndMakeVisible (login);

    addToggle (scrobble, "Scrobble songs", [this] (bool on) { setBooleanSetting (settingKeys::lastfmScrobble, on); });
    addToggle (nowPlaying, "Show what's playing now on Last.fm",
               [this] (bool on) { setBooleanSetting (settingKeys::lastfmNowPlaying, on); });
}

void SettingsPage::Content::commitApiKey()
{
    const auto text = apiKey.getText().trim();
    if (text != settings.get (settingKeys::lastfmApiKey))
        settings.set (settingKeys::lastfmApiKey, text);
    refresh();
}

void SettingsPage::Content::commitSecret()
{
    // An empty field means "keep the stored secret": it is never shown, so
    // leaving the field must not erase it.
    const auto text = secret.getText().trim();
    if (text.isNotEmpty())
    {
        player.lastFm().setSharedSecret (text);
        secret.clear();
    }
    refresh();
}

void SettingsPage::Content::logInOrOut()
{
    auto& lastFm = player.lastFm();
    if (lastFm.isLoggedIn())
    {
        lastFm.logout();
        lastFmMessage = "Logged out";
        refresh();
        return;
    }

    settings.set (settingKeys::lastfmApiKey, apiKey.getText().trim());
    if (const auto typed = secret.getText().trim(); typed.isNotEmpty())
    {
        lastFm.setSharedSecret (typed);
        secret.clear();
    }

    lastFmMessage = "Logging in...";
    repaint();

    const auto flag = alive.share();
    lastFm.login (user.getText().trim(), password.getText(), [this, flag] (bool, const juce::String& message) {
        if (! flag->load())
            return;
        lastFmMessage = message;
        password.clear();
        refresh();
    });
}

void SettingsPage::Content::setBooleanSetting (const SettingKey& key, bool on)
{
    settings.set (key, on ? "1" : "0");
}

//==============================================================================
void SettingsPage::Content::refresh()
{
    auto& library = player.library();

    const auto now = library.folders();
    if (now != folders || removeButtons.size() != now.size())
    {
        folders = now;
        makeRemoveButtons();
    }

    countLibrary();

    const auto removed = library.excludedCount();
    restore.setButtonText ("Restore " + juce::String (removed) + (removed == 1 ? " removed song" : " removed songs"));
    restore.setVisible (removed > 0);

    theme.setSelectedId (comboIdFor (settings.get (settingKeys::uiTheme)), juce::dontSendNotification);

    analysis.setToggleState (settings.getBool (settingKeys::analysisBackground), juce::dontSendNotification);
    lyrics.setToggleState (settings.getBool (settingKeys::lyricsOnline), juce::dontSendNotification);
    covers.setToggleState (settings.getBool (settingKeys::coversOnline), juce::dontSendNotification);
    scrobble.setToggleState (settings.getBool (settingKeys::lastfmScrobble), juce::dontSendNotification);
    nowPlaying.setToggleState (settings.getBool (settingKeys::lastfmNowPlaying), juce::dontSendNotification);
    hideOnClose.setToggleState (settings.getBool (settingKeys::windowHideOnClose), juce::dontSendNotification);
    miniOnTop.setToggleState (settings.getBool (settingKeys::miniAlwaysOnTop), juce::dontSendNotification);

    refreshPlayerState();

    // What the user is typing stays as it is.
    if (! apiKey.hasKeyboardFocus (true))
        apiKey.setText (settings.get (settingKeys::lastfmApiKey), juce::dontSendNotification);
    auto& lastFm = player.lastFm();
    const bool loggedIn = lastFm.isLoggedIn();
    const auto hintColour = Theme::get().palette().textDim;
    apiKey.setTextToShowWhenEmpty ("API key", hintColour);
    secret.setTextToShowWhenEmpty (lastFm.hasApiCredentials() ? "Shared secret (stored)" : "Shared secret", hintColour);
    user.setTextToShowWhenEmpty ("Last.fm user name", hintColour);
    password.setTextToShowWhenEmpty ("Password", hintColour);
    login.setButtonText (loggedIn ? "Log out " + lastFm.userName() : juce::String ("Log in"));
    user.setVisible (! loggedIn);
    password.setVisible (! loggedIn);

    resized();
    repaint();
    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

void SettingsPage::Content::refreshPlayerState()
{
    keylock.setToggleState (player.isKeylockOn(), juce::dontSendNotification);
    repaint();
}

void SettingsPage::Content::makeRemoveButtons()
{
    removeButtons.clear();
    for (const auto& path : folders)
    {
        auto* button = removeButtons.add (new IconButton (Icons::close, "Remove this folder from the library"));
        button->onClick = [this, path] { confirmRemoveFolder (path); };
        addAndMakeVisible (button);
    }
}

//==============================================================================
int SettingsPage::Content::contentHeightFor (int width)
{
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    // Laying out is cheap and only moves children; the next resized() lays
    // them out again for the width the content is given.
    return layout (width);
}

void SettingsPage::Content::resized()
{
    if (layingOut)
        return;
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    layout (getWidth());
}

void SettingsPage::Content::addSection (int& y, int m, const juce::String& title, const juce::String& description)
{
    sections.push_back ({ { columnX, y, m, titleHeight }, title, description });
    y += description.isEmpty() ? 38 : 58;
}

int SettingsPage::Content::layout (int width)
{
    const int m = juce::jmax (0, juce::jmin (width - 2 * columnX, maxColumnWidth));
    sections.clear();
    rows.clear();

    int y = 24;
    addSection (y, m, "Library folders", libraryDescription);

    for (int i = 0; i < folders.size(); ++i)
    {
        rows.push_back ({ columnX, y, m, rowHeight });
        if (auto* button = removeButtons[i])
            button->setBounds (m + 6, y + 2, 32, 32);
        y += rowPitch;
    }

    addFolder.setBounds (columnX, y, addFolder.idealWidth(), rowHeight);
    rescan.setBounds (addFolder.getRight() + 8, y, rescan.idealWidth(), rowHeight);
    restore.setBounds (rescan.getRight() + 8, y, restore.idealWidth(), rowHeight);
    libraryStatusY = y + 44;

    y += 84;
    addSection (y, m, "Appearance", {});
    theme.setBounds (columnX, y, 220, 36);

    y += 60;
    addSection (y, m, "Audio output", audioDescription);
    const int selectorHeight = deviceSelector->getHeight() > 0 ? deviceSelector->getHeight() : selectorFallbackHeight;
    deviceSelector->setBounds (24, y, m + 16, selectorHeight);
    // The selector gives itself the height its controls need for the width.
    const int selectorTaken = juce::jmax (deviceSelector->getHeight(), 1);
    y += selectorTaken > selectorFallbackHeight ? selectorTaken + 24 : 184;

    addSection (y, m, "Playback and analysis", {});
    keylock.setBounds (columnX, y, m, rowHeight);
    analysis.setBounds (columnX, y + togglePitch, m, rowHeight);
    analysisStatusY = y + 88;
    lyrics.setBounds (columnX, analysisStatusY + 24, m, rowHeight);
    covers.setBounds (columnX, lyrics.getY() + togglePitch, m, rowHeight);

    y = lyrics.getY() + 104;
    addSection (y, m, "Last.fm", lastFmDescription);
    const int half = m / 2 - 4;
    apiKey.setBounds (columnX, y, half, rowHeight);
    secret.setBounds (m / 2 + 44, y, half, rowHeight);
    getKey.setBounds (columnX, y + 44, getKey.idealWidth(), 32);
    y += 84;
    if (user.isVisible())
    {
        user.setBounds (columnX, y, half, rowHeight);
        password.setBounds (m / 2 + 44, y, half, rowHeight);
        y += 44;
    }
    const auto loginFont = Theme::get().font (13.0f, FontWeight::Medium);
    login.setBounds (columnX, y, juce::jmax ((int) std::ceil (loginFont.getStringWidthFloat (login.getButtonText())) + 40, 120), 34);
    lastFmStatusY = y + 42;
    scrobble.setBounds (columnX, y + 66, m, rowHeight);
    nowPlaying.setBounds (columnX, y + 110, m, rowHeight);

    y = login.getY() + 170;
    addSection (y, m, "Window", {});
    hideOnClose.setBounds (columnX, y, m, rowHeight);
    miniOnTop.setBounds (columnX, y + togglePitch, m, rowHeight);

    y = hideOnClose.getY() + 104;
    addSection (y, m, "About", {});
    aboutY = y;
    dataFolder.setBounds (columnX, aboutY + 24 + aboutTextHeight + 12, dataFolder.idealWidth(), 34);

    return dataFolder.getBottom() + 26;
}

void SettingsPage::Content::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component == deviceSelector.get() && wasResized && ! layingOut && onLayoutChanged != nullptr)
        juce::MessageManager::callAsync ([flag = alive.share(), this] {
            if (flag->load() && onLayoutChanged != nullptr)
            {
                resized();
                onLayoutChanged();
            }
        });
}

//==============================================================================
juce::String SettingsPage::Content::folderRowText (int row) const
{
    const auto& path = folders[row];
    return juce::File (path).isDirectory() ? path : path + "  (not connected)";
}

juce::String SettingsPage::Content::libraryStatusText() const
{
    return player.statusMessage();
}


juce::String SettingsPage::Content::lastFmStatusText() const
{
    auto& lastFm = player.lastFm();
    juce::String text = lastFmMessage.isNotEmpty() ? lastFmMessage
                        : lastFm.isLoggedIn()        ? "Logged in as " + lastFm.userName()
                        : lastFm.hasApiCredentials() ? juce::String ("Not logged in")
                                                     : juce::String ("No API key yet");
    if (lastFm.secretsKeptForThisRunOnly())
        text = joinSubtitle ({ text, "No keyring is available: the secret and the login last only until ZELVO quits" });
    return text;
}

juce::String SettingsPage::Content::aboutHeadline() const
{
    return juce::String ("ZELVO ") + JUCE_APPLICATION_VERSION_STRING + " (native)";
}

void SettingsPage::Content::countLibrary()
{
    auto& library = player.library();
    const auto& songs = library.allSongs();
    size_t analysed = 0;
    for (const auto& song : songs)
        if (song.bpm > 0.0 || song.keyRoot.isNotEmpty())
            ++analysed;
    analysisLine = "BPM and key: " + juce::String ((juce::int64) analysed) + " of " + juce::String ((juce::int64) songs.size())
                   + " songs analysed";

    aboutLines = juce::String ("Built with JUCE, TagLib, SQLite, mpg123, FFmpeg and Rubber Band. Lyrics from LRCLIB. "
                               "Covers from Deezer and iTunes.\n")
                 + "Fonts: Poppins (SIL Open Font License 1.1), Material Icons (Apache License 2.0).\n"
                 + "Library: "
                 + joinSubtitle ({ countText ((int) songs.size(), "song"), countText ((int) library.albums().size(), "album"),
                                   countText ((int) library.artists().size(), "artist") })
                 + "\n"
                 + "Library data: " + player.files().database.getParentDirectory().getFullPathName();
}

//==============================================================================
void SettingsPage::Content::paint (juce::Graphics& g)
{
    const auto& look = Theme::get();
    const auto& colours = look.palette();

    for (const auto& section : sections)
    {
        g.setColour (colours.accent);
        g.setFont (look.font (18.0f, FontWeight::Medium));
        g.drawText (section.title, section.bounds, juce::Justification::centredLeft, true);

        if (section.description.isNotEmpty())
        {
            g.setColour (colours.textDim);
            g.setFont (look.font (12.5f, FontWeight::Regular));
            g.drawFittedText (section.description, section.bounds.withY (section.bounds.getY() + descriptionOffset).withHeight (24),
                              juce::Justification::topLeft, 2, 1.0f);
        }
    }

    for (size_t i = 0; i < rows.size() && i < (size_t) folders.size(); ++i)
    {
        const auto row = rows[i];
        const juce::File folder (folders[(int) i]);
        const bool connected = folder.isDirectory();

        g.setColour (colours.field);
        g.fillRoundedRectangle (row.toFloat(), 8.0f);

        g.setColour (colours.textDim);
        g.setFont (look.iconFont (18.0f));
        g.drawText (juce::String::charToString ((juce::juce_wchar) Icons::folder),
                    juce::Rectangle<int> (row.getX() + 9, row.getY() + 9, 18, row.getHeight() - 18),
                    juce::Justification::centred, false);

        g.setColour (connected ? colours.text : colours.textDim);
        g.setFont (look.font (13.5f, FontWeight::Regular));
        g.drawText (folderRowText ((int) i), row.reduced (40, 0),
                    juce::Justification::centredLeft, true);
    }

    paintStatusLine (g, libraryStatusY, libraryStatusText());
    paintStatusLine (g, analysisStatusY, analysisStatusText());
    paintStatusLine (g, lastFmStatusY, lastFmStatusText());

    g.setColour (colours.text);
    g.setFont (look.font (14.0f, FontWeight::Medium));
    g.drawText (aboutHeadline(), columnX, aboutY, juce::jmax (0, getWidth() - 2 * columnX), 22, juce::Justification::centredLeft, true);

    g.setColour (colours.textDim);
    g.setFont (look.font (12.5f, FontWeight::Regular));
    g.drawFittedText (aboutText(), columnX, aboutY + 24, juce::jmax (0, getWidth() - 2 * columnX), aboutTextHeight,
                      juce::Justification::topLeft, 5, 1.0f);
}

void SettingsPage::Content::paintStatusLine (juce::Graphics& g, int y, const juce::String& text) const
{
    const auto& look = Theme::get();
    g.setColour (look.palette().textDim);
    g.setFont (look.font (12.5f, FontWeight::Regular));
    g.drawText (text, columnX, y, juce::jmax (0, getWidth() - 2 * columnX), statusHeight, juce::Justification::centredLeft, true);
}

//==============================================================================
void SettingsPage::Content::chooseFolder()
{
    SystemFileChooser::Request request;
    request.title = "Add a music folder";
    request.folder = true;
    request.startFolder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    chooser.open (request, [this] (const juce::File& folder) { addChosenFolder (folder); });
}

void SettingsPage::Content::addChosenFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
    {
        player.setStatusMessage ("That folder can't be read: " + folder.getFullPathName());
        return;
    }

    // The same as dropping the folder on the window.
    player.library().addFolder (folder.getFullPathName());
    player.rescanLibrary();
    refresh();
}

void SettingsPage::Content::confirmRemoveFolder (const juce::String& path)
{
    const auto flag = alive.share();
    Dialogs::confirm ("Remove folder", removeFolderMessage (path), "Remove", [this, flag, path] {
                          if (! flag->load())
                              return;
                          player.removeFolder (path);
                          refresh();
                      });
}

juce::String SettingsPage::Content::removeFolderMessage (const juce::String& path)
{
    return "Remove " + path + " from the library?\n\n"
           "The files stay where they are; their songs, play counts and playlist entries leave ZELVO.";
}

void SettingsPage::Content::restoreRemovedSongs()
{
    if (! player.library().clearExcluded())
        player.setStatusMessage ("Couldn't restore the removed songs");
    else
        player.rescanLibrary();
    refresh();
}

//==============================================================================
void SettingsPage::Content::settingChanged (const juce::String& key)
{
    // Only the keys shown here: the player bar writes the volume at every
    // step of a drag, and that must not re-read the whole page.
    static const SettingKey* const shown[] = { &settingKeys::uiTheme, &settingKeys::playerKeylock, &settingKeys::analysisBackground,
                                               &settingKeys::lyricsOnline, &settingKeys::coversOnline, &settingKeys::lastfmApiKey,
                                               &settingKeys::lastfmUser, &settingKeys::lastfmSession, &settingKeys::lastfmScrobble,
                                               &settingKeys::lastfmNowPlaying, &settingKeys::windowHideOnClose,
                                               &settingKeys::miniAlwaysOnTop };
    if (! isShowing())
        return;
    for (const auto* shownKey : shown)
        if (key == shownKey->name)
            return refresh();
}

void SettingsPage::Content::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A new device or buffer size counts from now on, not only from the
    // next clean exit.
    const auto state = player.engine().deviceState();
    if (state.isNotEmpty() && state != settings.get (settingKeys::audioDevice))
        settings.set (settingKeys::audioDevice, state);
}
} // namespace zelvo

#include "AlertWindows.h"
#include "FakeXdgOpen.h"
#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "StandInPortal.h"
#include "online/Keyring.h"
#include "online/StandInLastFm.h"
#include "support/KeyringDaemon.h"
#include "support/PrivateSessionBus.h"
#include "ui/FileManager.h"
#include "ui/MainComponent.h"
#include "ui/MainWindow.h"
#include "ui/SettingsPage.h"
#include "ui/SettingsPageContent.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Adds to the player fixture a settings page, its navigator and the optional private bus and
// portal that folder tests need.
class SettingsPageTest : public test::PlayerWindowTest
{
protected:
    // Starts the player only if the test has not already done so, so tests that fill the database
    // first can call start() themselves. Any earlier page is replaced.
    SettingsPage& open()
    {
        if (player == nullptr)
            start();
        page = std::make_unique<SettingsPage> (*player, navigator);
        page->setSize (1000, 800);
        // On screen, since the page follows changes only while it shows.
        page->addToDesktop (0);
        page->setVisible (true);
        page->show ({ PageId::settings });
        return *page;
    }

    // The component inside the page that holds the sections and every control the tests drive.
    SettingsPage::Content& content() { return page->getContent(); }

    /** Points the program's session bus at a private one with a stand-in portal. */
    test::StandInPortal& portalOnPrivateBus()
    {
        bus = std::make_unique<test::PrivateSessionBus>();
        EXPECT_FALSE (bus->address().empty());
        environment.set ("DBUS_SESSION_BUS_ADDRESS", bus->address());
        portal = std::make_unique<test::StandInPortal> (bus->address());
        return *portal;
    }

    // Clicks, then lets queued messages run, so listeners on the settings or the player have acted
    // before the check.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        test::deliverPendingMessages();
    }

    /** Every combo box inside the component, depth first. */
    static std::vector<juce::ComboBox*> comboBoxesIn (juce::Component& parent)
    {
        std::vector<juce::ComboBox*> found;
        for (auto* child : parent.getChildren())
        {
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                found.push_back (box);
            const auto inner = comboBoxesIn (*child);
            found.insert (found.end(), inner.begin(), inner.end());
        }
        return found;
    }

    test::RecordingNavigator navigator;
    std::unique_ptr<test::PrivateSessionBus> bus;
    std::unique_ptr<test::StandInPortal> portal;
    std::unique_ptr<SettingsPage> page;

    // The page and portal go before the player fixture tears down, and the bus goes last.
    void TearDown() override
    {
        page.reset();
        portal.reset();
        PlayerWindowTest::TearDown();
        bus.reset();
    }
};

TEST_F (SettingsPageTest, EachToggleWritesItsKeyAndFollowsChangesMadeElsewhere)
{
    open();
    struct Case
    {
        // Holds a reference to the key and a pointer to the content's getter, so one loop covers
        // every toggle.
        const SettingKey& key;
        juce::ToggleButton& (SettingsPage::Content::*toggle)();
    };
    const Case cases[] = {
        { settingKeys::analysisBackground, &SettingsPage::Content::getAnalysisToggle },
        { settingKeys::lyricsOnline, &SettingsPage::Content::getLyricsToggle },
        { settingKeys::coversOnline, &SettingsPage::Content::getCoversToggle },
        { settingKeys::windowHideOnClose, &SettingsPage::Content::getHideOnCloseToggle },
        { settingKeys::miniAlwaysOnTop, &SettingsPage::Content::getMiniOnTopToggle },
    };

    for (const auto& c : cases)
    {
        auto& toggle = (content().*c.toggle)();
        const bool before = toggle.getToggleState();
        EXPECT_EQ (before, settings().getBool (c.key)) << c.key.name;

        click (toggle);
        // A click flips the stored value, so a toggle that was off writes "1".
        EXPECT_EQ (settings().get (c.key), before ? "0" : "1") << c.key.name;

        // Writing the original value from outside must move the toggle back once messages are
        // delivered.
        settings().set (c.key, before ? "1" : "0");
        test::deliverPendingMessages();
        EXPECT_EQ (toggle.getToggleState(), before) << c.key.name << " did not follow a change made elsewhere";
    }

    // The background services hear their toggles too.
    for (int i = 0; i < 2; ++i)
    {
        click (content().getAnalysisToggle());
        EXPECT_EQ (player->analysisQueue().isBackgroundEnabled(), content().getAnalysisToggle().getToggleState());
        click (content().getCoversToggle());
        EXPECT_EQ (player->coverFinder().isEnabled(), content().getCoversToggle().getToggleState());
    }
}

TEST_F (SettingsPageTest, KeylockGoesThroughThePlayerAndFollowsIt)
{
    open();
    auto& keylock = content().getKeylockToggle();
    // The keylock toggle goes through the player, which stores it under player.keylock.
    const bool before = player->isKeylockOn();
    ASSERT_EQ (keylock.getToggleState(), before);

    click (keylock);
    EXPECT_EQ (player->isKeylockOn(), ! before);
    EXPECT_EQ (settings().get ("player.keylock"), before ? "0" : "1");

    player->setKeylock (before);
    // A change made on the player reaches the toggle asynchronously, hence waitUntil.
    ASSERT_TRUE (test::waitUntil ([&] { return keylock.getToggleState() == before; }));
}

TEST_F (SettingsPageTest, ThemeComboReadsAndWritesTheSetting)
{
    open();
    auto& combo = content().getThemeBox();
    ASSERT_EQ (combo.getNumItems(), 3);
    EXPECT_EQ (combo.getItemText (2), "Same as system");

    // dark maps to id 1, light to 2 and system to 3. Any other value, including uppercase "LIGHT",
    // empty and "blue", shows dark.
    const std::pair<const char*, int> readings[] = { { "dark", 1 }, { "light", 2 }, { "system", 3 }, { "LIGHT", 1 }, { "", 1 }, { "blue", 1 } };
    for (const auto& [value, id] : readings)
    {
        settings().set ("ui.theme", value);
        test::deliverPendingMessages();
        EXPECT_EQ (combo.getSelectedId(), id) << "ui.theme = \"" << value << "\"";
    }
    // Showing a value does not write it back.
    EXPECT_EQ (settings().get ("ui.theme"), "blue");

    const std::pair<int, const char*> choices[] = { { 2, "light" }, { 3, "system" }, { 1, "dark" } };
    for (const auto& [id, value] : choices)
    {
        // Selecting an id writes its lowercase value synchronously.
        combo.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (settings().get ("ui.theme"), value);
    }
}

TEST_F (SettingsPageTest, TheThemeComboSwitchesTheWholeWindow)
{
    start();
    settings().set ("ui.theme", "dark");
    // A whole window, so the combo's change can be seen outside the settings page itself.
    auto window = std::make_unique<MainWindow> (*player);
    window->mainComponent().navigate ({ PageId::settings });
    auto* settingsPage = dynamic_cast<SettingsPage*> (&window->mainComponent().page (PageId::settings));
    ASSERT_NE (settingsPage, nullptr);
    ASSERT_TRUE (theme().isDark());

    settingsPage->getContent().getThemeBox().setSelectedId (2, juce::sendNotificationSync);
    test::deliverPendingMessages();
    EXPECT_FALSE (theme().isDark());

    const auto image = window->mainComponent().createComponentSnapshot (window->mainComponent().getLocalBounds());
    // A pixel 30 from the right edge and 140 down must exactly match the light palette's
    // background after the switch.
    const auto corner = image.getPixelAt (image.getWidth() - 30, 140);
    EXPECT_EQ (corner.getARGB(), theme().getLightPalette().background.getARGB());

    settingsPage->getContent().getThemeBox().setSelectedId (1, juce::sendNotificationSync);
    test::deliverPendingMessages();
    EXPECT_TRUE (theme().isDark());
}

TEST_F (SettingsPageTest, LayoutPutsTheButtonsUnderTheDescriptionAndKeepsTheColumnAt720)
{
    open();
    auto& c = content();
    // At width 700 the column is 700 - 80 = 620, leaving a 40 margin on each side. From 800 up it
    // stays at 720.
    const std::pair<int, int> widths[] = { { 700, 620 }, { 800, 720 }, { 1400, 720 } };
    for (const auto& [width, column] : widths)
    {
        c.setSize (width, c.contentHeightFor (width));
        ASSERT_FALSE (c.getSections().empty());
        EXPECT_EQ (c.getSections().front().bounds, juce::Rectangle<int> (40, 24, column, 30)) << width;
        auto& add = c.getAddFolderButton();
        // With no folders, the Add folder button sits at 40,82, under the description.
        EXPECT_EQ (c.getLocalPoint (&add, juce::Point<int>()), juce::Point<int> (40, 82)) << "no folders: buttons under the description";
    }

    juce::StringArray titles;
    for (const auto& section : c.getSections())
        titles.add (section.title);
    EXPECT_EQ (titles.joinIntoString ("|"), "Library folders|Appearance|Audio output|Playback and analysis|Last.fm|Window|About");
}

TEST_F (SettingsPageTest, EveryControlLiesInsideItsSectionAndNoneOnAnother)
{
    // Two folders, so that the rows are laid out too; logged out and in, so
    // that the login fields are laid out both shown and hidden.
    test::insertFolder (*db, music().getFullPathName());
    // The second folder does not exist on disk.
    test::insertFolder (*db, temp.file ("unplugged").getFullPathName());
    open();
    auto& c = content();
    ASSERT_EQ (c.getFolders().size(), 2);

    const auto visibleChildren = [] (juce::Component& parent) {
        std::vector<juce::Component*> visible;
        for (auto* child : parent.getChildren())
            if (child->isVisible())
                visible.push_back (child);
        return visible;
    };
    // Every visible child must lie inside its parent and overlap no visible sibling, and each pair
    // is checked once.
    const auto expectLaidOut = [&] (juce::Component& parent, const juce::String& where) {
        const auto visible = visibleChildren (parent);
        for (size_t i = 0; i < visible.size(); ++i)
        {
            EXPECT_TRUE (parent.getLocalBounds().contains (visible[i]->getBounds()))
                << where << ": " << visible[i]->getBounds().toString() << " outside " << parent.getLocalBounds().toString();
            for (size_t j = i + 1; j < visible.size(); ++j)
                EXPECT_FALSE (visible[i]->getBounds().intersects (visible[j]->getBounds()))
                    << where << ": " << visible[i]->getBounds().toString() << " / " << visible[j]->getBounds().toString();
        }
    };

    // The layout is checked with the login fields both shown and hidden, at three widths, each at
    // its content height.
    for (const bool loginFieldsShown : { true, false })
    {
        c.getUserEditor().setVisible (loginFieldsShown);
        c.getPasswordEditor().setVisible (loginFieldsShown);
        for (const int width : { 480, 700, 1400 })
        {
            c.setSize (width, c.contentHeightFor (width));
            const auto where = juce::String (width) + (loginFieldsShown ? " px, login shown" : " px, login hidden");
            expectLaidOut (c, where);
            for (auto* section : c.sectionComponents())
            {
                expectLaidOut (*section, where + ", " + section->getTitle());
                // A control starts below its section's title, never on it.
                for (auto* child : visibleChildren (*section))
                    EXPECT_GE (child->getY(), section->titleBounds().getBottom()) << where << ", " << section->getTitle();
            }
        }
    }
}

TEST_F (SettingsPageTest, AFolderChosenInThePortalIsAddedAndScanned)
{
    // The portal must exist before open(), so the page's chooser uses the private bus.
    auto& standIn = portalOnPrivateBus();
    auto songs = temp.file ("picked");
    songs.createDirectory();
    for (int i = 0; i < 12; ++i)
        writeSong ("song " + juce::String (i), 0.2).moveFileTo (songs.getChildFile ("song " + juce::String (i) + ".wav"));
    standIn.prepareChoice (FileManager::fileUri (songs).toStdString());

    open();
    click (content().getAddFolderButton());

    std::vector<juce::String> lines;
    // Each distinct status line is kept so the later check can follow the scan count. The wait
    // ends when the line reports 12 songs.
    ASSERT_TRUE (test::waitUntil ([&] {
        const auto line = content().libraryStatusText();
        if (lines.empty() || lines.back() != line)
            lines.push_back (line);
        return line.startsWith ("Library up to date: 12 songs");
    }, 30000)) << lines.back() << " / folders: " << player->library().folders().joinIntoString (",") << " / asked: " << standIn.questions().size();

    EXPECT_EQ (content().getFolders(), juce::StringArray (songs.getFullPathName()));
    EXPECT_NE (content().getRemoveButton (0), nullptr);
    EXPECT_EQ (player->library().allSongs().size(), 12u);

    // While scanning, the line counts up.
    int last = -1;
    for (const auto& line : lines)
        if (line.startsWith ("Scanning library... "))
        {
            // "Scanning library... 5" gives 5, and each such number must be no lower than the one
            // before it.
            const int done = line.fromFirstOccurrenceOf ("... ", false, false).getIntValue();
            EXPECT_GE (done, last) << line;
            last = done;
        }

    const auto asked = standIn.questions();
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].title, "Add a music folder");
    EXPECT_TRUE (asked[0].directory);
}

TEST_F (SettingsPageTest, ACancelledChoiceAddsNothing)
{
    auto& standIn = portalOnPrivateBus();
    standIn.prepareChoice ({}, test::ChooserAnswer::cancel);
    open();
    click (content().getAddFolderButton());
    ASSERT_TRUE (test::waitUntil ([&] { return standIn.questions().size() == 1; }));
    test::deliverPendingMessages();
    // After the extra message-loop time, no folder has been added and no modal chooser is open.
    test::runMessageLoopFor (200);
    EXPECT_TRUE (player->library().folders().isEmpty());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "a cancelled portal dialog is not asked again";
}

TEST_F (SettingsPageTest, WithoutAPortalJucesOwnChooserOpens)
{
    open(); // the fixture's bus address leads nowhere
    click (content().getAddFolderButton());

    juce::Component* modal = nullptr;
    ASSERT_TRUE (test::waitUntil ([&] {
        modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr;
    }));
    // Without a portal, JUCE's own file chooser is the modal component, and closing it with result
    // 0 adds no folder.
    EXPECT_NE (dynamic_cast<juce::FileChooserDialogBox*> (modal), nullptr);
    modal->exitModalState (0);
    test::deliverPendingMessages();
    EXPECT_TRUE (player->library().folders().isEmpty());
}

TEST_F (SettingsPageTest, RemovingAFolderAsksThenTakesItsSongs)
{
    // Two folders with one song each, of which only the first is removed.
    const auto folder = test::insertFolder (*db, music().getFullPathName());
    const auto kept = temp.file ("other");
    kept.createDirectory();
    const auto keptFolder = test::insertFolder (*db, kept.getFullPathName());
    const auto song = test::insertSong (*db, test::SongRow (writeSong ("One", 0.2).getFullPathName()).withTitle ("One").inFolder (folder));
    const auto other = kept.getChildFile ("Two.wav");
    writeSong ("Two", 0.2).moveFileTo (other);
    test::insertSong (*db, test::SongRow (other.getFullPathName()).withTitle ("Two").inFolder (keptFolder));

    start();
    // The page opens only after the scan reports the library up to date.
    ASSERT_TRUE (test::waitUntil ([&] { return player->statusMessage().startsWith ("Library up to date"); }, 20000));
    open();
    ASSERT_EQ (content().getFolders().size(), 2);
    // Remove asks first, in an alert named "Remove folder". Cancel keeps both folders.
    click (*content().getRemoveButton (0));
    auto* alert = test::openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Remove folder");
    EXPECT_EQ (SettingsPage::Content::removeFolderMessage (music().getFullPathName()), "Remove " + music().getFullPathName() + " from the library?\n\n"
                                    "The files stay where they are; their songs, play counts and playlist entries leave ZELVO.");

    test::pressAlertButton (*alert, "Cancel");
    EXPECT_EQ (content().getFolders().size(), 2);

    click (*content().getRemoveButton (0));
    alert = test::openAlert();
    ASSERT_NE (alert, nullptr);
    // Confirming takes the folder and its song out of the library, leaves the file on disk, and
    // does not count the song as excluded.
    test::pressAlertButton (*alert, "Remove");

    EXPECT_EQ (content().getFolders(), juce::StringArray (kept.getFullPathName()));
    EXPECT_FALSE (player->library().contains (song));
    EXPECT_EQ (player->library().allSongs().size(), 1u);
    EXPECT_TRUE (music().getChildFile ("One.wav").existsAsFile()) << "the files stay where they are";
    EXPECT_EQ (player->library().excludedCount(), 0) << "a removed folder's songs are not remembered as removed";
}

TEST_F (SettingsPageTest, RemovingTheFolderOfThePlayingSongStopsIt)
{
    const auto folder = test::insertFolder (*db, music().getFullPathName());
    const auto song = test::insertSong (*db, test::SongRow (writeSong ("One").getFullPathName()).withTitle ("One").withDuration (20.0).inFolder (folder));
    start();
    player->playSongs (std::vector<juce::int64> { song }, 0, false);
    ASSERT_EQ (player->currentSongId(), song);

    // Removing the playing song's folder through the player clears the current id to 0, stops
    // playback and empties the queue.
    player->removeFolder (music().getFullPathName());
    EXPECT_EQ (player->currentSongId(), 0);
    EXPECT_FALSE (player->isPlaying());
    EXPECT_EQ (player->queue().size(), 0);
}

TEST_F (SettingsPageTest, RestoreBringsRemovedSongsBack)
{
    test::insertFolder (*db, music().getFullPathName());
    writeSong ("One", 0.2);
    writeSong ("Two", 0.2);
    start();
    // Waits until both songs are in and the scanner has stopped.
    ASSERT_TRUE (test::waitUntil ([&] { return player->library().allSongs().size() == 2 && ! player->scanner().isScanning(); }, 20000));

    open();
    EXPECT_FALSE (content().getRestoreButton().isVisible());

    // Each removal through the player raises the restore count, and the button appears after the
    // first.
    player->removeSongs ({ player->library().allSongs().front().id });
    test::deliverPendingMessages();
    EXPECT_TRUE (content().getRestoreButton().isVisible());
    EXPECT_EQ (content().getRestoreButton().getButtonText(), "Restore 1 removed song");

    player->removeSongs ({ player->library().allSongs().front().id });
    test::deliverPendingMessages();
    EXPECT_EQ (content().getRestoreButton().getButtonText(), "Restore 2 removed songs");

    // Restoring brings the songs back asynchronously, and the button then hides.
    click (content().getRestoreButton());
    ASSERT_TRUE (test::waitUntil ([&] { return player->library().allSongs().size() == 2; }, 20000));
    test::deliverPendingMessages();
    EXPECT_FALSE (content().getRestoreButton().isVisible());
}

TEST_F (SettingsPageTest, AFolderThatIsGoneStaysListedAndIsMarkedNotConnected)
{
    test::insertFolder (*db, temp.file ("unplugged").getFullPathName());
    test::insertFolder (*db, music().getFullPathName());
    open();
    ASSERT_EQ (content().getFolders().size(), 2);
    // The folder order is not assumed: the missing folder's index is looked up, and the other
    // folder is at 1 - gone.
    const int gone = content().getFolders().indexOf (temp.file ("unplugged").getFullPathName());
    ASSERT_GE (gone, 0);
    EXPECT_EQ (content().folderRowText (gone), temp.file ("unplugged").getFullPathName() + "  (not connected)");
    EXPECT_EQ (content().folderRowText (1 - gone), music().getFullPathName());
}

TEST_F (SettingsPageTest, TheAudioSectionListsTheDevicesAndSavesAChangeAtOnce)
{
    open();
    auto& manager = player->engine().deviceManager();
    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);

    // The selector offers what JUCE's ALSA type sees, the paced test device among them.
    auto* type = manager.getCurrentDeviceTypeObject();
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (type->getTypeName(), "ALSA");
    const auto names = type->getDeviceNames (false);
    EXPECT_TRUE (names.contains (device->getName())) << device->getName();

    juce::ComboBox* buffers = nullptr;
    // The buffer size box is the one whose first item mentions samples. If several match, the last
    // one found is used.
    for (auto* box : comboBoxesIn (content().getDeviceSelector()))
        if (box->getNumItems() > 1 && box->getItemText (0).contains ("samples"))
            buffers = box;
    ASSERT_NE (buffers, nullptr) << "no buffer size choice";

    const int current = device->getCurrentBufferSizeSamples();
    int other = 0;
    // Picks an available size other than the current one, taking the last such size in the list.
    for (const auto size : device->getAvailableBufferSizes())
        if (size != current)
            other = size;
    ASSERT_NE (other, 0);

    // The change reopens the device with the new size, and the state saved under audio.device must
    // carry the new audioDeviceBufferSize.
    buffers->setSelectedId (other, juce::sendNotificationSync);
    ASSERT_TRUE (test::waitUntil ([&] { return manager.getCurrentAudioDevice() != nullptr
                                               && manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples() == other; }));
    test::deliverPendingMessages();
    EXPECT_TRUE (settings().get ("audio.device").contains ("audioDeviceBufferSize=\"" + juce::String (other) + "\""))
        << settings().get ("audio.device");
}

TEST_F (SettingsPageTest, TheAboutBlockNamesVersionDataFolderFiguresAndFontLicences)
{
    test::insertSong (*db, test::SongRow ("/m/a.flac").withTitle ("A").withArtist ("X").withAlbum ("Y"));
    open();
    // One inserted song with one album and one artist gives the counts, and none of it has been
    // analysed yet.
    EXPECT_EQ (content().aboutHeadline(), "ZELVO 0.1.0 (native)");
    const auto text = content().aboutText();
    EXPECT_TRUE (text.contains ("Library data: " + dataFolder().getFullPathName())) << text;
    EXPECT_TRUE (text.contains ("1 song  \xc2\xb7  1 album  \xc2\xb7  1 artist")) << text;
    EXPECT_TRUE (text.contains ("Poppins (SIL Open Font License 1.1)")) << text;
    EXPECT_TRUE (text.contains ("Material Icons (Apache License 2.0)")) << text;
    EXPECT_EQ (content().analysisStatusText(), "BPM and key: 0 of 1 songs analysed");
}
/** The Last.fm part, against the stand-in service. */
class SettingsLastFmTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        environment.set ("ZELVO_LASTFM_URL", standIn.server.address());
    }

    void TearDown() override
    {
        // Logs out and removes the stored secret from the keyring, so no login carries over to the
        // next test.
        if (player != nullptr)
            player->lastFm().logout();
        Keyring().remove (LastFmSecrets::secretName);
        SettingsPageTest::TearDown();
    }

    // Return commits the field's text, as a user would.
    static void commit (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text);
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        test::deliverPendingMessages();
    }

    /** Logs in with the password; waits for the status line to change from "Logging in...". */
    juce::String logIn (const juce::String& password)
    {
        content().getUserEditor().setText ("listener");
        content().getPasswordEditor().setText (password);
        click (content().getLoginButton());
        EXPECT_TRUE (content().lastFmStatusText().startsWith ("Logging in..."));
        // Waits up to 20 s for the reply and returns whatever the status line reads at that point,
        // even if still logging in.
        test::waitUntil ([&] { return ! content().lastFmStatusText().startsWith ("Logging in..."); }, 20000);
        return content().lastFmStatusText();
    }

    test::StandInLastFm standIn;
};

TEST_F (SettingsLastFmTest, LoginAndLogoutKeepTheSecretsInTheKeyring)
{
    auto& keyring = test::KeyringDaemon::forThisProcess();
    ASSERT_TRUE (keyring.isReady());
    open();
    EXPECT_EQ (content().lastFmStatusText(), "No API key yet");
    EXPECT_EQ (content().getLoginButton().getButtonText(), "Log in");

    // Surrounding spaces are trimmed before the key is stored. Without a secret, the status still
    // says there is no API key.
    commit (content().getApiKeyEditor(), juce::String ("  ") + test::StandInLastFm::apiKey + " ");
    EXPECT_EQ (settings().get ("lastfm.apiKey"), test::StandInLastFm::apiKey);
    EXPECT_EQ (content().lastFmStatusText(), "No API key yet");

    // The secret goes to the keyring rather than the settings, and the field clears and shows a
    // placeholder.
    commit (content().getSecretEditor(), test::StandInLastFm::secret);
    EXPECT_EQ (content().getSecretEditor().getText(), "") << "the stored secret is never shown";
    EXPECT_EQ (content().getSecretEditor().getTextToShowWhenEmpty(), "Shared secret (stored)");
    EXPECT_EQ (keyring.lookUp ("lastfm.secret"), test::StandInLastFm::secret);
    EXPECT_FALSE (settings().contains ("lastfm.secret"));
    EXPECT_EQ (content().lastFmStatusText(), "Not logged in");

    // Leaving the empty secret field keeps the stored secret.
    commit (content().getSecretEditor(), "");
    EXPECT_EQ (keyring.lookUp ("lastfm.secret"), test::StandInLastFm::secret);

    // A wrong password shows the service's error text, clears the password field and keeps the
    // key.
    EXPECT_EQ (logIn ("wrong"), "Authentication Failed - You do not have permissions to access the service");
    EXPECT_EQ (content().getPasswordEditor().getText(), "");
    EXPECT_EQ (settings().get ("lastfm.apiKey"), test::StandInLastFm::apiKey);
    EXPECT_FALSE (player->lastFm().isLoggedIn());

    // On success the user and password fields hide, the button offers to log out by user name, and
    // the session key goes only to the keyring.
    EXPECT_EQ (logIn (test::StandInLastFm::password), "Logged in as listener");
    EXPECT_EQ (content().getLoginButton().getButtonText(), "Log out listener");
    EXPECT_FALSE (content().getUserEditor().isVisible());
    EXPECT_FALSE (content().getPasswordEditor().isVisible());
    EXPECT_EQ (keyring.lookUp ("lastfm.session"), test::StandInLastFm::sessionKey);
    EXPECT_FALSE (settings().contains ("lastfm.session"));

    // Logging out empties the keyring's session entry and shows the fields again.
    click (content().getLoginButton());
    EXPECT_EQ (content().lastFmStatusText(), "Logged out");
    EXPECT_EQ (content().getLoginButton().getButtonText(), "Log in");
    EXPECT_TRUE (content().getUserEditor().isVisible());
    EXPECT_EQ (keyring.lookUp ("lastfm.session"), "");
}

TEST_F (SettingsLastFmTest, WithoutAKeyringTheLoginLastsForThisRunAndSaysSo)
{
    // With no session bus and an empty runtime folder, no keyring is reachable. The secret and
    // login then stay in memory only, and the status line adds a note saying so.
    environment.unset ("DBUS_SESSION_BUS_ADDRESS").set ("XDG_RUNTIME_DIR", "");
    start();
    settings().set ("lastfm.apiKey", test::StandInLastFm::apiKey);
    open();
    commit (content().getSecretEditor(), test::StandInLastFm::secret);

    const auto note = juce::String::fromUTF8 ("  \xc2\xb7  No keyring is available: the secret and the login last only until ZELVO quits");
    EXPECT_EQ (content().lastFmStatusText(), "Not logged in" + note);
    EXPECT_EQ (logIn (test::StandInLastFm::password), "Logged in as listener" + note);
    EXPECT_FALSE (settings().contains ("lastfm.secret"));
    EXPECT_FALSE (settings().contains ("lastfm.session"));
}

TEST_F (SettingsLastFmTest, TheScrobbleSwitchesWriteTheirKeysAndARefreshSparesWhatIsBeingTyped)
{
    open();
    click (content().getScrobbleToggle());
    click (content().getNowPlayingToggle());
    EXPECT_EQ (settings().get ("lastfm.scrobble"), "1");
    EXPECT_EQ (settings().get ("lastfm.nowPlaying"), "1");

    auto& key = content().getApiKeyEditor();
    // The key field must have keyboard focus. While it does, a change to the key made elsewhere
    // must not replace the text being typed.
    page->toFront (true);
    key.grabKeyboardFocus();
    ASSERT_TRUE (test::waitUntil ([&] { return key.hasKeyboardFocus (true); })) << "no keyboard focus on the test screen";
    key.setText ("half-typed");
    settings().set ("lastfm.apiKey", "from elsewhere");
    test::deliverPendingMessages();
    EXPECT_EQ (key.getText(), "half-typed");
}
TEST_F (SettingsLastFmTest, GetAnApiKeyOpensTheAccountPageInTheBrowser)
{
    // The fake xdg-open records the address it was given in the note file.
    const auto note = test::installFakeXdgOpen (temp, environment, 0);
    open();
    click (content().getApiKeyButton());
    ASSERT_TRUE (test::waitUntil ([&] { return note.loadFileAsString().isNotEmpty(); }));
    EXPECT_EQ (note.loadFileAsString(), SettingsPage::Content::apiAccountAddress);
}

TEST_F (SettingsPageTest, OpenDataFolderOpensItWithoutAFileManagerService)
{
    const auto note = test::installFakeXdgOpen (temp, environment, 0);
    open();
    // The data folder's path must reach xdg-open.
    click (content().getDataFolderButton());
    ASSERT_TRUE (test::waitUntil ([&] { return note.loadFileAsString().isNotEmpty(); }));
    EXPECT_EQ (note.loadFileAsString(), dataFolder().getFullPathName());
}
} // namespace
} // namespace zelvo

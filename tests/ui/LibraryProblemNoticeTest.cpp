/*
 * Tests how the main window tells the user about library trouble. The LibraryProblemDialog tests
 * build the box straight from a WriteTrouble or a DatabaseProblem and check its title, its
 * buttons, its explanation, and how button results map to LibraryRecovery choices. The
 * LibraryProblemNoticeTest fixture starts a Player and MainWindow over files in the data folder
 * and records every choice the window passes to onLibraryRecovery. It then damages, fills or locks
 * the library to check when the box appears, what it offers, and which button yields a choice.
 * Boxes appear through the message loop, so the tests poll with waitUntil instead of checking at
 * once.
 */
#include "PlayerWindowFixture.h"
#include "library/LibraryBackups.h"
#include "support/LibraryDamage.h"
#include "support/FullDisk.h"
#include "support/UnwritableFile.h"
#include "support/WaitFor.h"
#include "ui/LibraryProblemDialog.h"
#include "ui/LibraryProblemNotice.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using Kind = DatabaseProblem::Kind;

// Collects the text of each direct TextButton child in child order, so comparing with an expected
// StringArray also checks the order; other children are ignored.
juce::StringArray buttonsOf (juce::Component& box)
{
    juce::StringArray labels;
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            labels.add (button->getButtonText());
    return labels;
}

class LibraryProblemDialogTest : public test::ThemedTest
{
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        test::XWindows::ignoreErrors(); // the box is a window of its own
    }
};

TEST_F (LibraryProblemDialogTest, SaysWhatIsNotBeingSavedAndWhatToDo)
{
    // Used only as text: each explanation must quote its full path.
    const juce::File data ("/home/someone/.local/share/ZELVO");
    struct Case
    {
        WriteTrouble::Kind kind;
        const char* says;
        const char* todo;
    };
    // Each write-trouble kind pairs its opening sentence, checked as a prefix, with the advice
    // that must appear somewhere after it.
    const Case cases[] {
        { WriteTrouble::Kind::diskFull, "The disk holding the library is full: changes are not being saved",
          "Free some space on the disk that holds the data folder." },
        { WriteTrouble::Kind::readOnly, "The library file can't be written to: changes are not being saved",
          "Make the library file and its folder writable again" },
        { WriteTrouble::Kind::diskError, "The disk holding the library reports errors: changes are not being saved",
          "Check the disk that holds the data folder" },
    };

    for (const auto& c : cases)
    {
        // The SQLite text is quoted verbatim, so for diskFull the explanation must start "The disk
        // holding the library is full: changes are not being saved (SQLite says: what SQLite
        // said)."
        const WriteTrouble trouble { c.kind, "what SQLite said" };
        LibraryProblemDialog dialog (trouble, data);
        EXPECT_EQ (dialog.getName(), "Changes aren't being saved");
        // Write trouble offers no recovery, so whatever the kind, the only button is OK.
        EXPECT_EQ (buttonsOf (dialog), juce::StringArray ("OK"));
        const auto text = LibraryProblemDialog::explanation (trouble, data);
        EXPECT_TRUE (text.startsWith (juce::String (c.says) + " (SQLite says: what SQLite said).")) << text;
        EXPECT_TRUE (text.contains (c.todo)) << text;
        EXPECT_TRUE (text.contains ("favourites, plays, playlist changes and settings")) << text;
        EXPECT_TRUE (text.contains (data.getFullPathName())) << text;
    }
}

TEST_F (LibraryProblemDialogTest, OffersWhatCanBeDoneAboutTheProblem)
{
    // The restore button's expected label is computed by the same restoreLabel the dialog uses;
    // the exact text is checked after the loop.
    const juce::Time backup (2025, 2, 3, 4, 5, 0, 0, true);
    const auto restore = LibraryProblemDialog::restoreLabel (backup);

    struct Case
    {
        Kind kind;
        std::optional<juce::Time> newestBackup;
        const char* title;
        juce::StringArray buttons;
    };
    // Only damage (damaged, notADatabase) offers a new library, and the restore button appears
    // only when a newest backup time is given, so notADatabase without one has two buttons; the
    // other kinds just acknowledge with OK.
    const Case cases[] {
        { Kind::damaged, backup, "The library is damaged", { "Start a new library", restore, "Not now" } },
        { Kind::notADatabase, std::nullopt, "The library is damaged", { "Start a new library", "Not now" } },
        { Kind::newerVersion, backup, "The library is from a newer ZELVO", { "OK" } },
        { Kind::upgradeFailed, backup, "Couldn't upgrade the library", { "OK" } },
        { Kind::unreadable, std::nullopt, "Couldn't open the library", { "OK" } },
    };

    for (const auto& c : cases)
    {
        LibraryProblemDialog dialog ({ c.kind, "what SQLite said" }, c.newestBackup);
        EXPECT_EQ (dialog.getName(), c.title);
        EXPECT_EQ (buttonsOf (dialog), c.buttons) << c.title;
        EXPECT_TRUE (LibraryProblemDialog::explanation ({ c.kind, "what SQLite said" }, c.newestBackup).contains ("(SQLite says: what SQLite said)"));
    }

    // toString's flags ask for date and time, without seconds, on a 24-hour clock.
    EXPECT_EQ (restore, "Restore the backup of " + backup.toString (true, true, false, true));
    // Dismissing, as "Not now" does, maps to nullopt, so no choice reaches onLibraryRecovery.
    EXPECT_EQ (LibraryProblemDialog::choiceFor (LibraryProblemDialog::startNewLibrary), LibraryRecovery::Choice::startNewLibrary);
    EXPECT_EQ (LibraryProblemDialog::choiceFor (LibraryProblemDialog::restoreBackup), LibraryRecovery::Choice::restoreBackup);
    EXPECT_EQ (LibraryProblemDialog::choiceFor (LibraryProblemDialog::dismissed), std::nullopt);
}

/** The main window on a player whose library has a problem. */
class LibraryProblemNoticeTest : public test::PlayerWindowTest
{
protected:
    juce::File libraryFile() const { return dataFolder().getChildFile ("library.db"); }
    juce::File backupsFolder() const { return dataFolder().getChildFile ("backups"); }

    // The player works on library.db, artwork and backups in the data folder; the callback appends
    // each choice so tests can check both whether a choice came and how many.
    void startWindow()
    {
        player = std::make_unique<Player> (Player::Files { libraryFile(), dataFolder().getChildFile ("artwork"), backupsFolder() });
        window = std::make_unique<MainWindow> (*player);
        window->onLibraryRecovery = [this] (LibraryRecovery::Choice choice) { chosen.push_back (choice); };
    }

    // A dialog that exists but is not yet on screen counts as none, so waitUntil waits until it is
    // actually shown.
    LibraryProblemDialog* shownDialog()
    {
        auto* box = window->libraryProblemNotice().dialog();
        return box != nullptr && box->isShowing() ? box : nullptr;
    }

    void TearDown() override
    {
        // The window was built on *player, so it is destroyed before the base class tears the rest
        // down.
        window.reset();
        PlayerWindowTest::TearDown();
    }

    std::unique_ptr<MainWindow> window;
    std::vector<LibraryRecovery::Choice> chosen;
};

TEST_F (LibraryProblemNoticeTest, AProblemFoundAtStartIsShownOnceTheWindowIsUpAndTheChoiceGoesOn)
{
    test::insertSong (*db, test::SongRow ("/music/a.flac"));
    ASSERT_NE (LibraryBackups (backupsFolder()).make (*db, juce::Time::getCurrentTime()), juce::File());
    // The fixture's connection is closed before the file is damaged, so nothing holds the library
    // open while its bytes are overwritten.
    db.reset();
    test::damage (libraryFile(), test::Damage::randomBytes);

    startWindow();
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->libraryProblemNotice().dialog(), nullptr); // not yet: after the window

    // The problem was found when the player started, but it reaches the screen only later, through
    // the message loop.
    ASSERT_TRUE (test::waitUntil ([&] { return shownDialog() != nullptr; }));
    auto* box = shownDialog();
    EXPECT_EQ (box->getName(), "The library is damaged");
    EXPECT_TRUE (box->isCurrentlyModal());
    const auto buttons = buttonsOf (*box);
    ASSERT_EQ (buttons.size(), 3);
    // The middle button restores, offered because a backup was made before the damage.
    EXPECT_TRUE (buttons[1].startsWith ("Restore the backup of "));

    box->triggerButtonClick (buttons[1]);
    ASSERT_TRUE (test::waitUntil ([&] { return ! chosen.empty(); }));
    EXPECT_EQ (chosen, std::vector<LibraryRecovery::Choice> { LibraryRecovery::Choice::restoreBackup });
    // Once a choice is made, the notice drops its dialog.
    EXPECT_EQ (window->libraryProblemNotice().dialog(), nullptr);
}

TEST_F (LibraryProblemNoticeTest, DamageFoundLaterIsShownWhenItIsFoundAndNotNowChoosesNothing)
{
    test::insertSong (*db, test::SongRow ("/music/a.flac"));
    LibraryBackups backups (backupsFolder());
    // The label is rebuilt from the time LibraryBackups reads back for the newest backup, so the
    // expectation matches what the dialog is given.
    ASSERT_NE (backups.make (*db, juce::Time::getCurrentTime() - juce::RelativeTime::days (1)), juce::File());
    startWindow();
    EXPECT_EQ (window->libraryProblemNotice().dialog(), nullptr);

    // As the check in the background would, on a connection of its own.
    Database other (libraryFile());
    // Damage reported on a second connection to the same file must still reach the running player.
    other.reportDamage ("found later");

    ASSERT_TRUE (test::waitUntil ([&] { return shownDialog() != nullptr; }));
    EXPECT_EQ (player->statusMessage(), "The library is damaged - nothing is saved to it");
    juce::StringArray offered ("Start a new library");
    offered.add (LibraryProblemDialog::restoreLabel (*LibraryBackups::timeOf (backups.newest())));
    offered.add ("Not now");
    EXPECT_EQ (buttonsOf (*shownDialog()), offered);

    // "Not now" closes the box without a choice, so chosen stays empty.
    shownDialog()->triggerButtonClick ("Not now");
    ASSERT_TRUE (test::waitUntil ([&] { return window->libraryProblemNotice().dialog() == nullptr; }));
    EXPECT_TRUE (chosen.empty());
}
// The first time in a run that changes stop reaching the library, a box
// says so; after that, the status line alone does.
TEST_F (LibraryProblemNoticeTest, WritesThatFailAreToldOnceARunInABox)
{
    const auto song = test::insertSong (*db, test::SongRow ("/music/a.flac"));
    test::FullDisk disk (dataFolder(), test::FullDisk::Way::injectedFailure);
    startWindow();
    EXPECT_EQ (window->libraryProblemNotice().dialog(), nullptr);

    disk.fill();
    // A favourite change is a write, so it is what meets the full disk and raises write trouble.
    player->library().setFavourite (song, true);
    ASSERT_TRUE (test::waitUntil ([&] { return shownDialog() != nullptr; }));
    EXPECT_EQ (shownDialog()->getName(), "Changes aren't being saved");
    EXPECT_EQ (player->statusMessage(), "The disk holding the library is full: changes are not being saved");
    shownDialog()->triggerButtonClick ("OK");
    ASSERT_TRUE (test::waitUntil ([&] { return window->libraryProblemNotice().dialog() == nullptr; }));
    EXPECT_TRUE (chosen.empty());

    // Over, then back: the status line says it each time, the box no more.
    disk.makeRoom();
    // After room is made, the trouble clears and the status line says saving resumed.
    ASSERT_TRUE (test::waitUntil ([&] { return ! player->libraryWriteTrouble().has_value(); }));
    EXPECT_EQ (player->statusMessage(), "Changes to the library are being saved again");
    disk.fill();
    player->library().setFavourite (song, false);
    ASSERT_TRUE (test::waitUntil ([&] { return player->libraryWriteTrouble().has_value(); }));
    // Pending messages are delivered so any box the second trouble queued has had its chance to
    // appear before checking that none did.
    test::deliverPendingMessages();
    EXPECT_EQ (player->statusMessage(), "The disk holding the library is full: changes are not being saved");
    EXPECT_EQ (window->libraryProblemNotice().dialog(), nullptr);

    // Room is made before teardown so the player does not shut down over a disk that fails its
    // writes.
    disk.makeRoom();
    window.reset();
    player.reset();
}

// A file that can only be read is known at start, and said once the window is up.
TEST_F (LibraryProblemNoticeTest, AFileThatCannotBeWrittenIsToldOnceTheWindowIsUp)
{
    test::insertSong (*db, test::SongRow ("/music/a.flac"));
    db.reset();
    // Some file systems cannot make the file read-only; the test is then skipped.
    test::UnwritableFile locked (libraryFile());
    if (! locked.made())
        GTEST_SKIP() << "the file system cannot lock the file";

    startWindow();
    ASSERT_TRUE (test::waitUntil ([&] { return shownDialog() != nullptr; }));
    EXPECT_EQ (shownDialog()->getName(), "Changes aren't being saved");
    EXPECT_EQ (player->statusMessage(), "The library file can't be written to: changes are not being saved");
    // An unwritable file is write trouble, not a DatabaseProblem, so libraryProblem stays empty
    // while the box still appears.
    EXPECT_FALSE (player->libraryProblem().has_value());
    shownDialog()->triggerButtonClick ("OK");
    ASSERT_TRUE (test::waitUntil ([&] { return window->libraryProblemNotice().dialog() == nullptr; }));
    window.reset();
    player.reset();
}
} // namespace
} // namespace zelvo

#include "PlayerWindowFixture.h"
#include "library/LibraryBackups.h"
#include "support/LibraryDamage.h"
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

TEST_F (LibraryProblemDialogTest, OffersWhatCanBeDoneAboutTheProblem)
{
    const juce::Time backup (2025, 2, 3, 4, 5, 0, 0, true);
    const auto restore = LibraryProblemDialog::restoreLabel (backup);

    struct Case
    {
        Kind kind;
        std::optional<juce::Time> newestBackup;
        const char* title;
        juce::StringArray buttons;
    };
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

    EXPECT_EQ (restore, "Restore the backup of " + backup.toString (true, true, false, true));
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

    void startWindow()
    {
        player = std::make_unique<Player> (Player::Files { libraryFile(), dataFolder().getChildFile ("artwork"), backupsFolder() });
        window = std::make_unique<MainWindow> (*player);
        window->onLibraryRecovery = [this] (LibraryRecovery::Choice choice) { chosen.push_back (choice); };
    }

    LibraryProblemDialog* shownDialog()
    {
        auto* box = window->libraryProblemNotice().dialog();
        return box != nullptr && box->isShowing() ? box : nullptr;
    }

    void TearDown() override
    {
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
    db.reset();
    test::damage (libraryFile(), test::Damage::randomBytes);

    startWindow();
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->libraryProblemNotice().dialog(), nullptr); // not yet: after the window

    ASSERT_TRUE (test::waitUntil ([&] { return shownDialog() != nullptr; }));
    auto* box = shownDialog();
    EXPECT_EQ (box->getName(), "The library is damaged");
    EXPECT_TRUE (box->isCurrentlyModal());
    const auto buttons = buttonsOf (*box);
    ASSERT_EQ (buttons.size(), 3);
    EXPECT_TRUE (buttons[1].startsWith ("Restore the backup of "));

    box->triggerButtonClick (buttons[1]);
    ASSERT_TRUE (test::waitUntil ([&] { return ! chosen.empty(); }));
    EXPECT_EQ (chosen, std::vector<LibraryRecovery::Choice> { LibraryRecovery::Choice::restoreBackup });
    EXPECT_EQ (window->libraryProblemNotice().dialog(), nullptr);
}

TEST_F (LibraryProblemNoticeTest, DamageFoundLaterIsShownWhenItIsFoundAndNotNowChoosesNothing)
{
    test::insertSong (*db, test::SongRow ("/music/a.flac"));
    startWindow();
    const LibraryBackups backups (backupsFolder());
    ASSERT_TRUE (test::waitUntil ([&] { return backups.list().size() == 1; })); // the sound library's backup
    EXPECT_EQ (window->libraryProblemNotice().dialog(), nullptr);

    // As the check in the background would, on a connection of its own.
    Database other (libraryFile());
    other.reportDamage ("found later");

    ASSERT_TRUE (test::waitUntil ([&] { return shownDialog() != nullptr; }));
    EXPECT_EQ (player->statusMessage(), "The library is damaged - nothing is saved to it");
    juce::StringArray offered ("Start a new library");
    offered.add (LibraryProblemDialog::restoreLabel (*LibraryBackups::timeOf (backups.newest())));
    offered.add ("Not now");
    EXPECT_EQ (buttonsOf (*shownDialog()), offered);

    shownDialog()->triggerButtonClick ("Not now");
    ASSERT_TRUE (test::waitUntil ([&] { return window->libraryProblemNotice().dialog() == nullptr; }));
    EXPECT_TRUE (chosen.empty());
}
} // namespace
} // namespace zelvo

#include "DesktopSession.h"
#include "ThemedTest.h"
#include "library/Database.h"
#include "library/LibraryBackups.h"
#include "support/LibraryDamage.h"
#include "ui/LibraryProblemDialog.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using Window = test::XWindows::Window;

/** The real program started on a library file that is noise, with a
    backup of the library it was made from. */
class DamagedLibraryDesktop : public test::ThemedTest
{
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        ASSERT_TRUE (session.hasScreen()) << "Xvfb did not start";
        test::XWindows::ignoreErrors();

        test::buildLibrary (library(), 300);
        {
            Database source (library());
            backupTime = juce::Time::getCurrentTime() - juce::RelativeTime::days (1);
            ASSERT_NE (backups.make (source, backupTime), juce::File());
        }
        test::damage (library(), test::Damage::randomBytes);
        damagedHash = test::fileHash (library());
    }

    juce::File library() const { return session.dataFolder().getChildFile ("library.db"); }

    static bool isAllOneColour (const juce::Image& shot, juce::Rectangle<int> area)
    {
        const auto inside = area.getIntersection (shot.getBounds());
        if (inside.isEmpty())
            return true;
        const auto first = shot.getPixelAt (inside.getX(), inside.getY());
        for (int y = inside.getY(); y < inside.getBottom(); y += 4)
            for (int x = inside.getX(); x < inside.getRight(); x += 4)
                if (shot.getPixelAt (x, y) != first)
                    return false;
        return true;
    }

    Window waitForMessageBox()
    {
        Window found = 0;
        session.waitFor ([&] {
            const auto boxes = session.x().windowsNamed ("The library is damaged");
            found = boxes.size() == 1 ? boxes.front() : 0;
            return found != 0;
        });
        return found;
    }

    /** Clicks the box's button, found where the same box lays it out on a screen of the same size. */
    void click (Window box, const juce::String& label)
    {
        LibraryProblemDialog replica ({ DatabaseProblem::Kind::notADatabase, "file is not a database" },
                                      LibraryBackups::timeOf (backups.newest()));
        juce::Component screen;
        screen.setSize (test::DesktopSession::screenWidth, test::DesktopSession::screenHeight);
        screen.addChildComponent (replica);
        replica.sendLookAndFeelChange();

        EXPECT_EQ (session.x().bounds (box).getWidth(), replica.getWidth());
        EXPECT_EQ (session.x().bounds (box).getHeight(), replica.getHeight());

        juce::Component* button = nullptr;
        for (auto* child : replica.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == label)
                button = b;
        ASSERT_NE (button, nullptr) << label;

        const auto centre = button->getBounds().getCentre();
        ASSERT_TRUE (session.xdotool ({ "mousemove", "--window", std::to_string (box),
                                        std::to_string (centre.x), std::to_string (centre.y), "click", "1" }));
    }

    /** Waits until the box has gone, the damaged file lies aside and the window is back. */
    juce::File waitForTheLibraryToReopen()
    {
        juce::File aside;
        session.waitFor ([&] {
            const auto found = session.dataFolder().findChildFiles (juce::File::findFiles, false, "library-damaged-*.db");
            aside = found.size() == 1 ? found.getFirst() : juce::File();
            return aside != juce::File() && session.x().windowsNamed ("The library is damaged").empty()
                   && session.zelvoWindows().size() == 1;
        });
        return aside;
    }

    test::DesktopSession session;
    LibraryBackups backups { session.dataFolder().getChildFile ("backups") };
    juce::Time backupTime;
    juce::String damagedHash;
};

TEST_F (DamagedLibraryDesktop, RestoringTheBackupBringsTheSongsBackAndKeepsTheDamagedFile)
{
    auto program = session.start();
    const auto box = waitForMessageBox();
    ASSERT_NE (box, 0u) << session.programOutput();
    EXPECT_EQ (session.zelvoWindows().size(), 1u); // the window is up behind it

    // The box is mapped a moment before it is painted: the picture kept is
    // one with the box drawn in it.
    const auto area = session.x().bounds (box);
    EXPECT_TRUE (session.waitFor ([&] {
        const auto shot = session.screenshot();
        return shot.isValid() && ! isAllOneColour (shot, area);
    }));
    session.screenshot ("damaged-library-message-box");

    click (box, LibraryProblemDialog::restoreLabel (*LibraryBackups::timeOf (backups.newest())));
    const auto aside = waitForTheLibraryToReopen();
    ASSERT_NE (aside, juce::File()) << session.programOutput();
    // Dated like a backup, with the time it was put aside.
    const auto name = aside.getFileName();
    const auto when = LibraryBackups::timeOf (juce::File ("/library-" + name.fromFirstOccurrenceOf ("library-damaged-", false, false)));
    ASSERT_TRUE (when.has_value()) << name;
    EXPECT_LT (std::abs ((juce::Time::getCurrentTime() - *when).inSeconds()), 600.0) << name;

    // The restored library is sound: it gets today's backup at quit.
    EXPECT_TRUE (session.quit (*program));
    EXPECT_EQ (backups.list().size(), 2);

    EXPECT_EQ (test::fileHash (aside), damagedHash);
    EXPECT_EQ (test::songCount (library()), 300);
}

TEST_F (DamagedLibraryDesktop, StartingANewLibraryKeepsTheDamagedFileAside)
{
    auto program = session.start();
    const auto box = waitForMessageBox();
    ASSERT_NE (box, 0u) << session.programOutput();

    click (box, "Start a new library");
    const auto aside = waitForTheLibraryToReopen();
    ASSERT_NE (aside, juce::File()) << session.programOutput();
    EXPECT_TRUE (session.quit (*program));

    EXPECT_EQ (test::fileHash (aside), damagedHash);
    EXPECT_EQ (test::songCount (library()), 0);
}
} // namespace
} // namespace zelvo

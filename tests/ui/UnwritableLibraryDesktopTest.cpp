#include "DesktopSession.h"
#include "ThemedTest.h"
#include "library/Database.h"
#include "support/LibraryDamage.h"
#include "support/UnwritableFile.h"
#include "ui/LibraryProblemDialog.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
/** The real program started on a sound library file that cannot be written
    (immutable as root, read-only otherwise), in both themes. */
class UnwritableLibraryDesktop : public test::ThemedTest
{
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        ASSERT_TRUE (session.hasScreen()) << "Xvfb did not start";
        test::XWindows::ignoreErrors();
        test::buildLibrary (library(), 300);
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

    test::DesktopSession session;
};

// The box says at once why nothing will be saved and what to do; the
// program goes on, and quits cleanly, leaving the file as it was.
TEST_F (UnwritableLibraryDesktop, SaysAtStartThatChangesAreNotBeingSaved)
{
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        session.setSetting ("ui.theme", dark ? "dark" : "light");
        const auto before = test::fileHash (library());

        test::UnwritableFile locked (library());
        if (! locked.made())
            GTEST_SKIP() << "the file system cannot lock the file";

        auto program = session.start();
        test::XWindows::Window box = 0;
        ASSERT_TRUE (session.waitFor ([&] {
            const auto boxes = session.x().windowsNamed (LibraryProblemDialog::writeTroubleTitle());
            box = boxes.size() == 1 ? boxes.front() : 0;
            return box != 0;
        })) << session.programOutput();
        EXPECT_EQ (session.zelvoWindows().size(), 1u);

        // The box is mapped a moment before it is painted.
        const auto area = session.x().bounds (box);
        EXPECT_TRUE (session.waitFor ([&] {
            const auto shot = session.screenshot();
            return shot.isValid() && ! isAllOneColour (shot, area);
        }));
        session.screenshot (juce::String ("library-not-saved-message-box-") + (dark ? "dark" : "light"));
        EXPECT_TRUE (session.quit (*program));
        EXPECT_EQ (test::fileHash (library()), before);
    }
}

} // namespace
} // namespace zelvo

/*
 * Checks the order in which SystemTheme decides between dark and light: a colour scheme from a
 * portal on the session bus, then the GTK_THEME variable, then light. Each case starts a private
 * session bus, points DBUS_SESSION_BUS_ADDRESS at it or at a socket path that does not exist, and
 * sets or unsets GTK_THEME. Where the case asks for one, it also runs a StandInPortal on the bus
 * with a chosen answer form and scheme, and only then builds a SystemTheme and reads it. The
 * second test keeps one SystemTheme while the portal leaves and then the whole bus.
 */
#include "StandInPortal.h"
#include "support/PrivateSessionBus.h"
#include "support/ScopedEnvironment.h"
#include "ui/SystemTheme.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::Answer;
using test::StandInPortal;

struct Case
{
    const char* what;
    // With portal, a StandInPortal answers on the private bus. With busWithoutPortal, the bus runs
    // with nothing answering for the portal. With noBus, the address names a path where no bus
    // listens.
    enum { portal, busWithoutPortal, noBus } where;
    Answer answer;
    // The value the portal hands back. In these cases 1 gives dark and 2 gives light. With 0 the
    // answer is light even over a dark GTK theme.
    unsigned scheme;
    const char* gtkTheme; // nullptr: unset
    bool dark;
};

TEST (SystemTheme, PortalFirstThenGtkThemeThenLight)
{
    // The last three cases show that GTK_THEME counts as dark only with an exact ":dark" ending.
    // "Adwaita:darker", "Adwaita:Dark" and an empty value all give light.
    const Case cases[] = {
        { "portal says dark", Case::portal, Answer::wrapped, 1, nullptr, true },
        { "portal says dark, unwrapped", Case::portal, Answer::plain, 1, nullptr, true },
        { "portal says light over a dark GTK theme", Case::portal, Answer::wrapped, 2, "Adwaita:dark", false },
        { "portal has no preference", Case::portal, Answer::wrapped, 0, "Adwaita:dark", false },
        { "portal lacks the setting", Case::portal, Answer::notFound, 0, "Adwaita:dark", true },
        { "portal answers nonsense", Case::portal, Answer::wrongType, 0, nullptr, false },
        { "no portal, dark GTK theme", Case::busWithoutPortal, Answer::wrapped, 0, "Adwaita:dark", true },
        { "no portal, light GTK theme", Case::busWithoutPortal, Answer::wrapped, 0, "Adwaita", false },
        { "no portal, no GTK theme", Case::busWithoutPortal, Answer::wrapped, 0, nullptr, false },
        { "no bus, dark GTK theme", Case::noBus, Answer::wrapped, 0, "Adwaita:dark", true },
        { "no bus, GTK theme ends otherwise", Case::noBus, Answer::wrapped, 0, "Adwaita:darker", false },
        { "no bus, variant in other case", Case::noBus, Answer::wrapped, 0, "Adwaita:Dark", false },
        { "no bus, empty GTK theme", Case::noBus, Answer::wrapped, 0, "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case gets a fresh bus. Locals go in reverse order at the end of each pass, so the
        // SystemTheme ends first, then the portal, then the environment, then the bus.
        test::PrivateSessionBus bus;
        ASSERT_FALSE (bus.address().empty());

        test::ScopedEnvironment environment;
        // For noBus the private bus is still started, but the address points elsewhere, so nothing
        // can be reached.
        environment.set ("DBUS_SESSION_BUS_ADDRESS",
                         c.where == Case::noBus ? "unix:path=/nonexistent/zelvo-test-bus" : bus.address());
        if (c.gtkTheme != nullptr)
            environment.set ("GTK_THEME", c.gtkTheme);
        else
            environment.unset ("GTK_THEME");

        std::unique_ptr<StandInPortal> portal;
        if (c.where == Case::portal)
        {
            portal = std::make_unique<StandInPortal> (bus.address());
            portal->answer = c.answer;
            portal->scheme = c.scheme;
        }

        // It is built only after the environment and the portal are in place, so it sees this
        // case's address and GTK_THEME.
        SystemTheme systemTheme;
        EXPECT_EQ (systemTheme.prefersDark(), c.dark);
    }
}

TEST (SystemTheme, FollowsThePortalAndSurvivesTheBusGoingAway)
{
    test::PrivateSessionBus bus;
    ASSERT_FALSE (bus.address().empty());
    test::ScopedEnvironment environment;
    environment.set ("DBUS_SESSION_BUS_ADDRESS", bus.address()).set ("GTK_THEME", "Adwaita:dark");

    auto portal = std::make_unique<StandInPortal> (bus.address());
    SystemTheme systemTheme;

    // The scheme is changed after the SystemTheme exists and the answers follow it. The portal is
    // therefore asked at each call, not once at construction.
    portal->scheme = 1;
    EXPECT_TRUE (systemTheme.prefersDark());
    portal->scheme = 2;
    EXPECT_FALSE (systemTheme.prefersDark());
    EXPECT_EQ (systemTheme.readPortalColourScheme(), std::optional<unsigned> (2));

    // The portal leaves: the GTK theme decides.
    portal.reset();
    // With no portal on the bus, GTK_THEME set above to "Adwaita:dark" decides.
    EXPECT_TRUE (systemTheme.prefersDark());

    // The whole bus goes: still an answer, no exception.
    bus.stop();
    EXPECT_TRUE (systemTheme.prefersDark());
    // With no bus at all, the portal read yields no value instead of failing.
    EXPECT_EQ (systemTheme.readPortalColourScheme(), std::nullopt);
}
} // namespace
} // namespace zelvo

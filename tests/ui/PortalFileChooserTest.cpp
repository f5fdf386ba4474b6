#include "StandInPortal.h"
#include "support/PrivateSessionBus.h"
#include "support/ScopedEnvironment.h"
#include "support/WaitFor.h"
#include "ui/PortalFileChooser.h"
#include "ui/SystemFileChooser.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
TEST (PortalFileChooser, OnlyLocalFileAddressesNameAFile)
{
    const std::pair<const char*, const char*> cases[] = {
        { "file:///home/me/Music", "/home/me/Music" },
        { "file:///home/me/My%20Music/%C3%84rzte", "/home/me/My Music/\xc3\x84rzte" },
        { "FILE:///tmp/x", "/tmp/x" },
        { "file://localhost/tmp/x", "/tmp/x" },
        { "file://otherhost/tmp/x", "" },
        { "file:relative/x", "" },
        { "https://example.org/x.png", "" },
        { "/tmp/x", "" },
        { "file:///tmp/a%00b", "" },
        { "", "" },
    };
    for (const auto& [uri, path] : cases)
        EXPECT_EQ (PortalFileChooser::fileFromUri (juce::String::fromUTF8 (uri)).getFullPathName(), juce::String::fromUTF8 (path)) << uri;
}
class SystemFileChooserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (bus.address().empty());
        environment.set ("DBUS_SESSION_BUS_ADDRESS", bus.address());
        portal = std::make_unique<test::StandInPortal> (bus.address());
    }

    test::PrivateSessionBus bus;
    test::ScopedEnvironment environment;
    std::unique_ptr<test::StandInPortal> portal;
};

TEST_F (SystemFileChooserTest, AFileChoiceCarriesItsFilterAndAnswersWithTheFile)
{
    portal->prepareChoice ("file:///tmp/My%20Covers/front.png");
    SystemFileChooser chooser;
    SystemFileChooser::Request request;
    request.title = "Choose a cover image";
    request.filterName = "Images";
    request.patterns = { "*.jpg", "*.png" };

    juce::File chosen;
    chooser.open (request, [&] (const juce::File& file) { chosen = file; });
    EXPECT_TRUE (chooser.isOpen());
    ASSERT_TRUE (test::waitUntil ([&] { return ! chooser.isOpen(); }));
    EXPECT_EQ (chosen.getFullPathName(), "/tmp/My Covers/front.png");

    const auto asked = portal->questions();
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].title, "Choose a cover image");
    EXPECT_FALSE (asked[0].directory);
    EXPECT_EQ (asked[0].patterns, (std::vector<std::string> { "*.jpg", "*.png" }));
}

TEST_F (SystemFileChooserTest, AnAnswerThatIsNoLocalFileChoosesNothing)
{
    portal->prepareChoice ("https://example.org/front.png");
    SystemFileChooser chooser;
    bool called = false;
    chooser.open ({ "Choose a cover image", false, {}, {}, {} }, [&] (const juce::File&) { called = true; });
    ASSERT_TRUE (test::waitUntil ([&] { return ! chooser.isOpen(); }));
    EXPECT_FALSE (called);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "an answer was given; no second chooser";
}

TEST_F (SystemFileChooserTest, GoingAwayWhileTheDialogIsOpenClosesItQuietly)
{
    portal->prepareChoice ({}, test::ChooserAnswer::silent);
    bool called = false;
    {
        SystemFileChooser chooser;
        chooser.open ({ "Add a music folder", true, {}, {}, {} }, [&] (const juce::File&) { called = true; });
        ASSERT_TRUE (test::waitUntil ([&] { return portal->questions().size() == 1; }));
    }
    test::deliverPendingMessages();
    EXPECT_FALSE (called);
}
} // namespace
} // namespace zelvo

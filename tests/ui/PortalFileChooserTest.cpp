#include "StandInPortal.h"
#include "XWindows.h"
#include "support/PrivateSessionBus.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "ui/FileChoice.h"
#include "ui/PortalFileChooser.h"
#include "ui/SystemFileChooser.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
TEST (PortalFileChooser, OnlyLocalFileAddressesNameAFile)
{
    // Only file URIs with an empty or localhost host and an absolute path give a path. Percent
    // escapes are decoded as UTF-8, and the scheme is matched without regard to case. An escaped
    // zero byte, another host, a relative or non-file URI, a bare path and an empty string all
    // give an empty File.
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
    // open returns at once and answers later through the callback, so the test polls until the
    // chooser closes.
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
    // A non-local answer calls nothing and opens no JUCE dialog in its place.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "an answer was given; no second chooser";
}

TEST_F (SystemFileChooserTest, GoingAwayWhileTheDialogIsOpenClosesItQuietly)
{
    // A silent portal never answers, so the chooser is destroyed while it is still waiting.
    portal->prepareChoice ({}, test::ChooserAnswer::silent);
    bool called = false;
    {
        SystemFileChooser chooser;
        chooser.open ({ "Add a music folder", true, {}, {}, {} }, [&] (const juce::File&) { called = true; });
        // Waiting until the question has arrived makes sure the chooser is destroyed while the
        // dialog is open.
        ASSERT_TRUE (test::waitUntil ([&] { return portal->questions().size() == 1; }));
    }
    // Messages queued before destruction must not reach the callback.
    test::deliverPendingMessages();
    EXPECT_FALSE (called);
}

TEST_F (SystemFileChooserTest, SavingAsksForAFileToWriteWithItsNameFolderAndFilter)
{
    test::TempFolder temp;
    struct Case
    {
        bool save;
        juce::File suggested;
        std::string method, currentName, currentFolder;
    };
    // The current folder is sent only when the suggested file's folder exists: Music is never
    // created, so it is empty, but the name is still sent. Open sends OpenFile with no name or
    // folder.
    const Case cases[] = {
        { true, temp.file ("Road trip.m3u8"), "SaveFile", "Road trip.m3u8", temp.path().getFullPathName().toStdString() },
        // A folder that is not there yet is left to the portal; the name is still offered.
        { true, temp.file ("Music/Mix.m3u8"), "SaveFile", "Mix.m3u8", "" },
        { false, {}, "OpenFile", "", "" },
    };

    FileChoice choice;
    // One FileChoice serves every case, and the portal keeps every question, so the count after
    // case i is i + 1.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& k = cases[i];
        portal->prepareChoice ("file:///tmp/Saved%20here/out.m3u8");
        juce::File chosen;
        auto take = [&] (const juce::File& file) { chosen = file; };
        if (k.save)
            choice.save ("Export playlist", k.suggested, "*.m3u8", take);
        else
            choice.open ("Import a playlist", "Playlists", "*.m3u;*.m3u8", take);
        ASSERT_TRUE (test::waitUntil ([&] { return ! choice.isOpen(); })) << i;
        EXPECT_EQ (chosen.getFullPathName(), "/tmp/Saved here/out.m3u8") << i;

        const auto asked = portal->questions();
        ASSERT_EQ (asked.size(), i + 1);
        const auto& question = asked.back();
        EXPECT_EQ (question.method, k.method) << i;
        EXPECT_EQ (question.title, k.save ? "Export playlist" : "Import a playlist") << i;
        EXPECT_EQ (question.currentName, k.currentName) << i;
        EXPECT_EQ (question.currentFolder, k.currentFolder) << i;
        EXPECT_FALSE (question.directory) << i;
        // Saving uses the pattern itself as the filter name. Opening splits "*.m3u;*.m3u8" at the
        // semicolon into two patterns.
        EXPECT_EQ (question.filterName, k.save ? "*.m3u8" : "Playlists") << i;
        const auto patterns = k.save ? std::vector<std::string> { "*.m3u8" } : std::vector<std::string> { "*.m3u", "*.m3u8" };
        EXPECT_EQ (question.patterns, patterns) << i;
    }

    // Closing the save dialog writes nowhere.
    portal->prepareChoice ({}, test::ChooserAnswer::cancel);
    bool called = false;
    choice.save ("Export playlist", temp.file ("Mix.m3u8"), "*.m3u8", [&] (const juce::File&) { called = true; });
    ASSERT_TRUE (test::waitUntil ([&] { return ! choice.isOpen(); }));
    EXPECT_FALSE (called);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "a cancelled portal dialog is not asked again";
}

TEST (SystemFileChooserFallback, WithoutAPortalJucesDialogSavesAtTheSuggestedName)
{
    test::XWindows::ignoreErrors();
    test::TempFolder temp;
    test::ScopedEnvironment environment;
    // No bus listens at this path, so the portal cannot be reached and FileChoice must fall back.
    environment.set ("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + temp.file ("no-bus").getFullPathName().toStdString());

    FileChoice choice;
    bool called = false;
    choice.save ("Export playlist", temp.file ("Road trip.m3u8"), "*.m3u8", [&] (const juce::File&) { called = true; });

    juce::Component* modal = nullptr;
    // The fallback dialog opens asynchronously, so this polls until a modal component exists.
    ASSERT_TRUE (test::waitUntil ([&] {
        modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr;
    }));
    ASSERT_NE (dynamic_cast<juce::FileChooserDialogBox*> (modal), nullptr);
    // A depth-first search down the dialog's children for its file browser.
    std::function<juce::FileBrowserComponent* (juce::Component&)> browserIn = [&] (juce::Component& c) -> juce::FileBrowserComponent* {
        if (auto* found = dynamic_cast<juce::FileBrowserComponent*> (&c))
            return found;
        for (auto* child : c.getChildren())
            if (auto* found = browserIn (*child))
                return found;
        return nullptr;
    };
    auto* browser = browserIn (*modal);
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isSaveMode());
    // The browser is in save mode with the suggested file already selected.
    EXPECT_EQ (browser->getSelectedFile (0), temp.file ("Road trip.m3u8"));

    // Leaving the modal state with result 0 dismisses the dialog without a choice, so the callback
    // must not run.
    modal->exitModalState (0);
    ASSERT_TRUE (test::waitUntil ([&] { return ! choice.isOpen(); }));
    EXPECT_FALSE (called);
}
} // namespace
} // namespace zelvo

/*
 * Tests how FileManager reveals a file. It first asks a D-Bus FileManager1 service to select the
 * item, and otherwise opens the parent folder with xdg-open. Each test runs against a private
 * session bus whose address is placed in the environment, with a script on PATH as xdg-open that
 * records its argument. Whether that record exists shows which path was taken. The song's name
 * holds a non-ASCII letter, spaces, &, # and %, so the URI's percent-encoding is checked too.
 */
#include "FakeXdgOpen.h"
#include "support/PrivateSessionBus.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "ui/FileManager.h"

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <mutex>

namespace zelvo
{
namespace
{
/** The desktop's file manager service, reduced to ShowItems, on a private bus. */
class StandInFileManager
{
public:
    // Claims the FileManager1 name and registers ShowItems, which takes a string array and a
    // startup id and returns nothing. The handler runs on the connection's own event-loop thread,
    // hence the mutex around shown.
    explicit StandInFileManager (const std::string& busAddress)
        : connection (sdbus::createSessionBusConnectionWithAddress (busAddress))
    {
        connection->requestName ("org.freedesktop.FileManager1");
        object = sdbus::createObject (*connection, "/org/freedesktop/FileManager1");
        object->registerMethod ("org.freedesktop.FileManager1", "ShowItems", "ass", "",
                                [this] (sdbus::MethodCall call) {
                                    std::vector<std::string> uris;
                                    std::string startupId;
                                    call >> uris >> startupId;
                                    {
                                        const std::lock_guard<std::mutex> guard (lock);
                                        shown.insert (shown.end(), uris.begin(), uris.end());
                                    }
                                    call.createReply().send();
                                });
        object->finishRegistration();
        connection->enterEventLoopAsync();
    }

    // Stops the event-loop thread before the members, including shown and the mutex the handler
    // uses, are destroyed.
    ~StandInFileManager() { connection->leaveEventLoop(); }

    // Returns a copy made under the lock, so the caller can read it while the handler may still
    // append.
    std::vector<std::string> uris()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return shown;
    }

private:
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
    std::mutex lock;
    std::vector<std::string> shown;
};

class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the daemon there is no bus to test against, so setup stops here.
        ASSERT_FALSE (bus.address().empty()) << "dbus-daemon did not start";
        environment.set ("DBUS_SESSION_BUS_ADDRESS", bus.address());
        // Each of the space, ampersand, hash and percent signs and the accented letter must be
        // percent-encoded in the URI.
        song = temp.file (juce::String::fromUTF8 ("Música & more/01 #1 100%.flac"));
        song.create();
    }

    juce::File fakeXdgOpen (int status) { return test::installFakeXdgOpen (temp, environment, status); }

    test::TempFolder temp;
    test::PrivateSessionBus bus;
    test::ScopedEnvironment environment;
    juce::File song;
};

TEST_F (FileManagerTest, TheServiceSelectsTheFileByItsEncodedUri)
{
    StandInFileManager service (bus.address());
    const auto note = fakeXdgOpen (0);

    EXPECT_EQ (FileManager::showItemNow (song), FileManager::Outcome::shownByService);
    // In the expected path, ú becomes its UTF-8 bytes %C3%BA, a space %20, & %26, # %23 and % %25.
    const auto expected = "file://" + temp.file ("").getFullPathName().toStdString() + "/M%C3%BAsica%20%26%20more/01%20%231%20100%25.flac";
    EXPECT_EQ (service.uris(), std::vector<std::string> { expected });
    // No note file means the script was never run.
    EXPECT_FALSE (note.exists()) << "the folder was opened as well";
}

TEST_F (FileManagerTest, WithoutTheServiceTheFolderOpensWithXdgOpen)
{
    const auto note = fakeXdgOpen (0);
    // With no service on the bus, xdg-open receives the parent folder's path, not the file's.
    EXPECT_EQ (FileManager::showItemNow (song), FileManager::Outcome::folderOpened);
    EXPECT_EQ (note.loadFileAsString(), song.getParentDirectory().getFullPathName());
}

TEST_F (FileManagerTest, AFailingXdgOpenIsReportedAsAFailure)
{
    // A non-zero exit status counts as failure even though xdg-open did run, as the note file
    // shows.
    const auto note = fakeXdgOpen (4);
    EXPECT_EQ (FileManager::showItemNow (song), FileManager::Outcome::failed);
    EXPECT_TRUE (note.exists());
}

TEST_F (FileManagerTest, ShowItemAnswersOnTheMessageThread)
{
    StandInFileManager service (bus.address());
    // showItem is given a one-thread pool to work on, and the callback checks that it is answered
    // on the message thread.
    juce::ThreadPool pool (1);
    std::optional<FileManager::Outcome> outcome;
    FileManager::showItem (pool, song, [&] (FileManager::Outcome o) {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        outcome = o;
    });
    EXPECT_TRUE (test::waitUntil ([&] { return outcome.has_value(); }));
    EXPECT_EQ (outcome, FileManager::Outcome::shownByService);
}
} // namespace
} // namespace zelvo

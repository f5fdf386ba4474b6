#include "app/SingleInstanceChannel.h"
#include "library/Database.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelvo
{
namespace
{
using Env = std::vector<std::pair<std::string, std::string>>;

class SingleInstance : public ::testing::Test
{
protected:
    Env environment (const std::string& allow = "") const
    {
        Env env {
            { "HOME", temp.file ("home").getFullPathName().toStdString() },
            { "XDG_RUNTIME_DIR", runtime().getFullPathName().toStdString() },
            { "ZELVO_DATA_DIR", temp.file ("data").getFullPathName().toStdString() },
        };
        env.emplace_back ("ZELVO_ALLOW_SECOND_INSTANCE", allow);
        return env;
    }

    juce::File runtime() const { return temp.file ("runtime"); }
    juce::File socketFile() const { return runtime().getChildFile ("zelvo-instance.sock"); }

    bool waitForSocket (test::Subprocess& process)
    {
        for (int i = 0; i < 300 && process.isRunning(); ++i)
        {
            if (socketFile().exists())
                return true;
            juce::Thread::sleep (50);
        }
        return false;
    }

    // Lines come from the listening thread (or another process) in their own time.
    static bool waitForLogLine (const test::LogCapture& log, const juce::String& level, const juce::String& text)
    {
        for (int i = 0; i < 500; ++i)
        {
            for (const auto& line : log.linesAt (level, "instance"))
                if (line.endsWith (text))
                    return true;
            juce::Thread::sleep (10);
        }
        return false;
    }

    void SetUp() override
    {
        runtime().createDirectory();
        temp.file ("home").createDirectory();
        song.replaceWithText ("not really audio");
    }

    test::TempFolder temp;
    juce::File song = temp.file ("my song.mp3");
};

TEST_F (SingleInstance, SecondStartHandsItsCommandLineToTheFirst)
{
    SingleInstanceChannel first (socketFile());
    ASSERT_EQ (first.handOverOrListen ({}), SingleInstanceChannel::Outcome::listening);

    struct stat info {};
    ASSERT_EQ (::stat (socketFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    juce::StringArray received;
    first.startDelivering ([&] (const juce::String& line) { received.add (line); });

    test::Subprocess second ({ ZELVO_BINARY, song.getFullPathName().toStdString(), "/no/such/file.mp3" }, environment());
    EXPECT_EQ (second.waitForExit (20000), std::optional<int> (0));

    for (int i = 0; i < 100 && received.isEmpty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    ASSERT_EQ (received.size(), 1);
    EXPECT_EQ (received[0], song.getFullPathName().quoted() + " /no/such/file.mp3");
}

TEST_F (SingleInstance, RealProgramsKeepToOneInstanceUnlessExactlyOneAllows)
{
    struct Case
    {
        std::string allow;
        bool secondKeepsRunning;
    };
    const Case cases[] { { "", false }, { "true", false }, { "yes", false }, { "01", false }, { "1", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("ZELVO_ALLOW_SECOND_INSTANCE=" + c.allow);
        test::Subprocess first ({ ZELVO_BINARY }, environment (c.allow));

        if (c.secondKeepsRunning)
            juce::Thread::sleep (1500);
        else
            ASSERT_TRUE (waitForSocket (first));

        test::Subprocess second ({ ZELVO_BINARY, song.getFullPathName().toStdString() }, environment (c.allow));

        if (c.secondKeepsRunning)
        {
            EXPECT_FALSE (second.waitForExit (2000).has_value());
            EXPECT_FALSE (socketFile().exists());
        }
        else
        {
            EXPECT_EQ (second.waitForExit (20000), std::optional<int> (0));
        }

        EXPECT_TRUE (first.isRunning());
        EXPECT_EQ (first.terminate(), std::optional<int> (0));
        EXPECT_EQ (second.terminate(), std::optional<int> (0));
        EXPECT_FALSE (socketFile().exists()); // removed on an orderly exit
    }

    // The program made its data folder and a current library on the way.
    Database db (temp.file ("data/library.db"));
    EXPECT_EQ (db.userVersion(), Database::schemaVersion);
}

TEST_F (SingleInstance, SocketLeftByACrashIsReplaced)
{
    {
        // A listener that dies without cleaning up leaves its socket file.
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy (address.sun_path, socketFile().getFullPathName().toRawUTF8());
        ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::listen (fd, 1);
        ::close (fd);
    }
    ASSERT_TRUE (socketFile().exists());

    test::Subprocess first ({ ZELVO_BINARY }, environment());
    juce::Thread::sleep (500);
    ASSERT_TRUE (first.isRunning());

    test::Subprocess second ({ ZELVO_BINARY }, environment());
    EXPECT_EQ (second.waitForExit (20000), std::optional<int> (0));
    EXPECT_TRUE (first.isRunning());
    EXPECT_EQ (first.terminate(), std::optional<int> (0));
}

TEST_F (SingleInstance, OtherUsersCannotHandOver)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";

    // The runtime folder must be reachable for the other user to even try.
    ::chmod (temp.path().getFullPathName().toRawUTF8(), 0755);
    ::chmod (runtime().getFullPathName().toRawUTF8(), 0777);

    // The intruder is a fork of this process and writes to the same log file.
    test::LogCapture log;
    SingleInstanceChannel first (socketFile());
    ASSERT_EQ (first.handOverOrListen ({}), SingleInstanceChannel::Outcome::listening);
    juce::StringArray received;
    first.startDelivering ([&] (const juce::String& line) { received.add (line); });

    const pid_t child = ::fork();
    if (child == 0)
    {
        if (::setgid (65534) != 0 || ::setuid (65534) != 0)
            ::_exit (3);
        SingleInstanceChannel intruder (socketFile());
        const auto outcome = intruder.handOverOrListen ("/etc/shadow");
        ::_exit (outcome == SingleInstanceChannel::Outcome::handedOver ? 1 : 0);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_TRUE (received.isEmpty());

    // The socket's mode keeps the other user from connecting at all; the
    // intruder says why it runs alone.
    EXPECT_TRUE (waitForLogLine (log, "warning", "running as a lone instance: the socket belongs to another user"));
}

TEST_F (SingleInstance, AnOversizedCommandLineIsRefusedAndLogged)
{
    test::LogCapture log;
    SingleInstanceChannel first (socketFile());
    ASSERT_EQ (first.handOverOrListen ({}), SingleInstanceChannel::Outcome::listening);
    juce::StringArray received;
    first.startDelivering ([&] (const juce::String& line) { received.add (line); });

    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy (address.sun_path, socketFile().getFullPathName().toRawUTF8());
    ASSERT_EQ (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    const std::string chunk (64 * 1024, 'a');
    for (int i = 0; i < 17; ++i)
        if (::send (fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0)
            break; // the listener has hung up on us
    ::close (fd);

    EXPECT_TRUE (waitForLogLine (log, "warning", "Refused a second start's command line of more than 1 MB"));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_TRUE (received.isEmpty());
}

} // namespace
} // namespace zelvo

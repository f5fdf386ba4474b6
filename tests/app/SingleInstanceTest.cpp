#include "app/SingleInstanceChannel.h"
#include "library/Database.h"
#include "support/ScopedEnvironment.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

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

    /** Whether a socket bound to the socket file is listening; a file left
        behind by a process that died has none. */
    bool someoneListens() const
    {
        // Columns: Num RefCount Protocol Flags Type St Inode Path. The flag
        // 00010000 marks a socket that accepts connections.
        for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/net/unix").loadFileAsString()))
        {
            const auto columns = juce::StringArray::fromTokens (line, " ", {});
            if (columns.size() == 8 && columns[7] == socketFile().getFullPathName() && columns[3] == "00010000")
                return true;
        }
        return false;
    }

    /** Waits until the program has made it past its start: it listens on
        the socket, or, when it keeps to itself, has made its library. */
    bool waitForStart (test::Subprocess& process, bool listening)
    {
        const auto started = [&] { return listening ? someoneListens() : temp.file ("data/library.db").exists(); };
        return test::pollUntil ([&] { return started() || ! process.isRunning(); }, 15000) && started();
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

/** The tests that start the real program. */
class SingleInstanceProgram : public SingleInstance
{
};

TEST_F (SingleInstanceProgram, SecondStartHandsItsCommandLineToTheFirst)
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

    EXPECT_TRUE (test::waitUntil ([&] { return ! received.isEmpty(); }));
    ASSERT_EQ (received.size(), 1);
    EXPECT_EQ (received[0], song.getFullPathName().quoted() + " /no/such/file.mp3");
}

TEST_F (SingleInstanceProgram, RealProgramsKeepToOneInstanceUnlessExactlyOneAllows)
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
        // A library made afresh tells when the first start is under way.
        temp.file ("data").deleteRecursively();
        test::Subprocess first ({ ZELVO_BINARY }, environment (c.allow));

        ASSERT_TRUE (waitForStart (first, ! c.secondKeepsRunning));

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

TEST_F (SingleInstanceProgram, SocketLeftByACrashIsReplaced)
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
    ASSERT_FALSE (someoneListens());

    test::Subprocess first ({ ZELVO_BINARY }, environment());
    ASSERT_TRUE (waitForStart (first, true));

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

    // Connections are served in order: once a hand-over of our own made after
    // the intruder's attempt has arrived, that attempt has been dealt with.
    SingleInstanceChannel owner (socketFile());
    ASSERT_EQ (owner.handOverOrListen ("after"), SingleInstanceChannel::Outcome::handedOver);
    EXPECT_TRUE (test::waitUntil ([&] { return ! received.isEmpty(); }));
    EXPECT_EQ (received, juce::StringArray ("after"));
}

} // namespace
} // namespace zelvo

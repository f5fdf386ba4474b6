#include "app/CommandLine.h"
#include "app/SingleInstanceChannel.h"
#include "core/LogFile.h"
#include "library/Database.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

#include <poll.h>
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

// A first instance inside the test, which keeps what it is handed.
struct FirstInstance
{
    explicit FirstInstance (const juce::File& socket, const HandOverLimits& limits = {})
        : channel (socket, limits), outcome (channel.handOverOrListen ({}))
    {
    }

    void collect (std::function<void (const juce::String&)> alsoDo = {})
    {
        channel.startDelivering ([this, alsoDo] (const juce::String& line)
        {
            received.add (line);
            if (alsoDo)
                alsoDo (line);
        });
    }

    SingleInstanceChannel channel;
    const SingleInstanceChannel::Outcome outcome;
    juce::StringArray received;
};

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
        return test::pollUntil ([&] { return socketFile().exists() || ! process.isRunning(); }, 15000)
               && socketFile().exists();
    }

    // Lines come from the listening thread (or another process) in their own time.
    static bool waitForLogLine (const test::LogCapture& log, const juce::String& level, const juce::String& text)
    {
        return test::pollUntil ([&] {
            for (const auto& line : log.linesAt (level, "instance"))
                if (line.endsWith (text))
                    return true;
            return false;
        });
    }

    /** How many times the lines hold one that ends in `text`, those counted
        as repeats of it included. */
    static juce::int64 timesIn (const juce::StringArray& lines, const juce::String& text)
    {
        const auto counted = text + " " + juce::String::charToString (0x2026) + " repeated ";
        juce::int64 total = 0;
        for (const auto& line : lines)
        {
            if (line.endsWith (text))
                ++total;
            else if (line.contains (counted) && line.endsWith (" times"))
                total += line.fromFirstOccurrenceOf (counted, false, false).removeCharacters (",").getLargeIntValue();
        }
        return total;
    }

    static juce::int64 timesLogged (const test::LogCapture& log, const juce::String& level, const juce::String& text)
    {
        return timesIn (log.linesAt (level, "instance"), text);
    }

    /** True once a listener accepts connections on the socket (not only a file there). */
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

    // A bare client of the hand-over socket, which says only what a test makes it say.
    int connectRaw() const
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy (address.sun_path, socketFile().getFullPathName().toRawUTF8());
        if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (fd);
            return -1;
        }
        return fd;
    }

    static HandOverLimits limitsWhere (const std::function<void (HandOverLimits&)>& change)
    {
        HandOverLimits limits;
        change (limits);
        return limits;
    }

    static void dispatchUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        test::waitUntil (condition, timeoutMs);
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
    FirstInstance first (socketFile());
    ASSERT_EQ (first.outcome, SingleInstanceChannel::Outcome::listening);

    struct stat info {};
    ASSERT_EQ (::stat (socketFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    first.collect();

    test::Subprocess second ({ ZELVO_BINARY, song.getFullPathName().toStdString(), "/no/such/file.mp3" }, environment());
    EXPECT_EQ (second.waitForExit (20000), std::optional<int> (0));

    dispatchUntil ([&] { return ! first.received.isEmpty(); });
    ASSERT_EQ (first.received.size(), 1);
    EXPECT_EQ (first.received[0], song.getFullPathName().quoted() + " /no/such/file.mp3");
}

TEST_F (SingleInstance, AStartDuringTheFirstsStartUpIsTakenAndDeliveredOnceItIsReady)
{
    FirstInstance first (socketFile());
    ASSERT_EQ (first.outcome, SingleInstanceChannel::Outcome::listening);

    // The first is still starting up: nothing takes command lines yet.
    SingleInstanceChannel second (socketFile());
    EXPECT_EQ (second.handOverOrListen ("/early.mp3"), SingleInstanceChannel::Outcome::handedOver);

    first.collect();
    dispatchUntil ([&] { return ! first.received.isEmpty(); });
    EXPECT_EQ (first.received, juce::StringArray ("/early.mp3"));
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

TEST_F (SingleInstanceProgram, SimultaneousStartsLeaveOneRunningThatTookTheOthersCommandLines)
{
    constexpr int count = 6;
    std::vector<std::unique_ptr<test::Subprocess>> starts;
    for (int i = 0; i < count; ++i)
        starts.push_back (std::make_unique<test::Subprocess> (
            std::vector<std::string> { ZELVO_BINARY, song.getFullPathName().toStdString() }, environment()));

    // Hand-overs one after another are counted as repeats of the first.
    const auto handedOver = [&]
    {
        return (int) timesIn (test::LogCapture::linesOf (temp.file ("data/zelvo.log")),
                              "info [instance] Took a second start's command line");
    };
    const auto exited = [&]
    {
        int count = 0;
        for (auto& start : starts)
            count += start->isRunning() ? 0 : 1;
        return count;
    };
    test::pollUntil ([&] { return handedOver() >= count - 1 && exited() >= count - 1; }, 20000);

    EXPECT_EQ (handedOver(), count - 1);
    ASSERT_EQ (exited(), count - 1);
    for (auto& start : starts)
    {
        if (start->isRunning())
            EXPECT_EQ (start->terminate(), std::optional<int> (0));
        else
            EXPECT_EQ (start->waitForExit (0), std::optional<int> (0));
    }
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

    test::Subprocess first ({ ZELVO_BINARY }, environment());
    ASSERT_TRUE (waitForStart (first, true));

    test::Subprocess second ({ ZELVO_BINARY }, environment());
    EXPECT_EQ (second.waitForExit (20000), std::optional<int> (0));
    EXPECT_TRUE (first.isRunning());
    EXPECT_EQ (first.terminate(), std::optional<int> (0));
}

// The other user's side of OtherUsersCannotHandOver: that test starts this
// program again under another user with only this test selected. A fresh
// process rather than a fork, since a fork of a process with threads can
// inherit a lock held for ever.
TEST (SingleInstanceIntruder, TriesToHandOverAsAnotherUser)
{
    const char* socket = std::getenv ("ZELVO_TEST_INTRUDER_SOCKET");
    const char* logFile = std::getenv ("ZELVO_TEST_INTRUDER_LOG");
    if (socket == nullptr || logFile == nullptr)
        GTEST_SKIP() << "only run by OtherUsersCannotHandOver";

    Log::openFile (juce::File (logFile));
    SingleInstanceChannel intruder (juce::File { juce::String (socket) });
    const auto outcome = intruder.handOverOrListen ("/etc/shadow");
    Log::closeFile();
    EXPECT_NE (outcome, SingleInstanceChannel::Outcome::handedOver);
}

TEST_F (SingleInstance, OtherUsersCannotHandOver)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";

    // The runtime folder must be reachable for the other user to even try.
    ::chmod (temp.path().getFullPathName().toRawUTF8(), 0755);
    ::chmod (runtime().getFullPathName().toRawUTF8(), 0777);

    FirstInstance first (socketFile());
    ASSERT_EQ (first.outcome, SingleInstanceChannel::Outcome::listening);
    first.collect();

    // The other user starts a copy of this program, since the build folder
    // need not be open to other users.
    const auto program = temp.file ("intruder");
    ASSERT_TRUE (juce::File ("/proc/self/exe").getLinkedTarget().copyFileTo (program));
    ::chmod (program.getFullPathName().toRawUTF8(), 0755);

    const auto intruderLog = runtime().getChildFile ("intruder.log");
    test::Subprocess intruder ({ program.getFullPathName().toStdString(),
                                 "--gtest_filter=SingleInstanceIntruder.TriesToHandOverAsAnotherUser" },
                               { { "ZELVO_TEST_INTRUDER_SOCKET", socketFile().getFullPathName().toStdString() },
                                 { "ZELVO_TEST_INTRUDER_LOG", intruderLog.getFullPathName().toStdString() } },
                               {},
                               test::Subprocess::User { 65534, 65534 });
    ASSERT_TRUE (intruder.started());
    EXPECT_EQ (intruder.waitForExit (60000), std::optional<int> (0));

    test::runMessageLoopFor (300); // nothing may arrive
    EXPECT_TRUE (first.received.isEmpty());

    // The socket's mode keeps the other user from connecting at all; the
    // intruder says why it runs alone.
    bool saidWhy = false;
    for (const auto& line : test::LogCapture::linesOf (intruderLog))
        saidWhy = saidWhy || (line.contains (" warning [instance] ")
                              && line.endsWith ("running as a lone instance: the socket belongs to another user"));
    EXPECT_TRUE (saidWhy) << test::LogCapture::linesOf (intruderLog).joinIntoString ("\n");
}

TEST_F (SingleInstance, ClientsThatMisbehaveAreDroppedWithoutHoldingUpOthers)
{
    // What a client does on its connection before the test looks at how the
    // listener took it; it may go on doing it until the listener hangs up.
    struct Case
    {
        const char* name;
        std::function<void (int fd)> behave;
        const char* logged;
    };

    const auto sendAll = [] (int fd, const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();)
        {
            const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += (size_t) n;
        }
        return true;
    };

    const Case cases[] {
        { "silent", [] (int) {}, "Dropped a second start that had not sent its command line within 1000 ms" },
        { "dribbling", [&] (int fd)
          {
              for (int i = 0; i < 400 && sendAll (fd, "x"); ++i)
                  juce::Thread::sleep (50);
          },
          "Dropped a second start that had not sent its command line within 1000 ms" },
        { "hanging up half way", [&] (int fd)
          {
              sendAll (fd, "/half a line");
              ::shutdown (fd, SHUT_WR);
          },
          "A second start hung up before its command line was complete" },
        { "too long", [&] (int fd) { sendAll (fd, std::string (300 * 1024, 'x') + '\0'); },
          "Refused a second start's command line of more than 256 KB" },
        { "not text", [&] (int fd) { sendAll (fd, std::string ("/\xff\xfe.mp3") + '\0'); },
          "Refused a second start's command line that is not UTF-8 text" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::LogCapture log;
        FirstInstance first (socketFile(), limitsWhere ([] (HandOverLimits& l) { l.connectionDeadlineMs = 1000; }));
        ASSERT_EQ (first.outcome, SingleInstanceChannel::Outcome::listening);
        first.collect();

        const int fd = connectRaw();
        ASSERT_GE (fd, 0);
        std::thread client (c.behave, fd);

        // Meanwhile a well-behaved start is served at once.
        const auto began = juce::Time::getMillisecondCounterHiRes();
        SingleInstanceChannel second (socketFile());
        EXPECT_EQ (second.handOverOrListen ("/good.mp3"), SingleInstanceChannel::Outcome::handedOver);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - began, 1000.0);

        // The listener hangs up on the misbehaving one and says why.
        char byte;
        EXPECT_TRUE (waitForLogLine (log, "warning", c.logged));
        pollfd p { fd, POLLIN, 0 };
        EXPECT_EQ (::poll (&p, 1, 10000), 1);
        EXPECT_LE (::recv (fd, &byte, 1, MSG_DONTWAIT), 0);
        client.join();
        ::close (fd);

        dispatchUntil ([&] { return ! first.received.isEmpty(); });
        test::runMessageLoopFor (50); // and nothing more
        EXPECT_EQ (first.received, juce::StringArray ("/good.mp3"));
    }
}

TEST_F (SingleInstance, WhenEveryPlaceIsTakenAStartWaitsForOneToFreeUp)
{
    test::LogCapture log;
    FirstInstance first (socketFile(), limitsWhere ([] (HandOverLimits& l) { l.maxConnections = 2; l.connectionDeadlineMs = 1000; }));
    ASSERT_EQ (first.outcome, SingleInstanceChannel::Outcome::listening);
    first.collect();

    const int silent[] { connectRaw(), connectRaw() };
    EXPECT_TRUE (waitForLogLine (log, "warning", "Serving 2 second starts at once; more wait for a free place"));

    // Served once the silent ones are dropped, well within its time.
    SingleInstanceChannel second (socketFile());
    EXPECT_EQ (second.handOverOrListen ("/waited.mp3"), SingleInstanceChannel::Outcome::handedOver);
    dispatchUntil ([&] { return ! first.received.isEmpty(); });
    EXPECT_EQ (first.received, juce::StringArray ("/waited.mp3"));
    Log::flush(); // the second drop is counted as a repeat of the first
    EXPECT_EQ (log.linesAt ("warning", "instance").size(), 3); // the two dropped and the wait
    EXPECT_EQ (timesLogged (log, "warning", "Dropped a second start that had not sent its command line within 1000 ms"), 2);

    for (const int fd : silent)
        ::close (fd);
}

TEST_F (SingleInstance, CommandLinesPilingUpForABusyMessageThreadAreRefused)
{
    test::LogCapture log;
    FirstInstance first (socketFile(), limitsWhere ([] (HandOverLimits& l) { l.maxUndelivered = 2; }));
    ASSERT_EQ (first.outcome, SingleInstanceChannel::Outcome::listening);
    first.collect();

    // The message thread does not run while the starts hand over.
    const auto impatient = limitsWhere ([] (HandOverLimits& l) { l.handOverBudgetMs = 500; });
    for (const auto* line : { "/1.mp3", "/2.mp3", "/3.mp3" })
    {
        SingleInstanceChannel start (socketFile(), impatient);
        const auto expected = juce::String (line) == "/3.mp3" ? SingleInstanceChannel::Outcome::notTaken
                                                              : SingleInstanceChannel::Outcome::handedOver;
        EXPECT_EQ (start.handOverOrListen (line), expected) << line;
    }
    EXPECT_TRUE (waitForLogLine (log, "warning", "Refused a second start's command line: 2 are still waiting to be handled"));

    dispatchUntil ([&] { return first.received.size() == 2; });
    EXPECT_EQ (first.received, juce::StringArray ("/1.mp3", "/2.mp3"));

    // Once they are handled, the next start gets through again.
    SingleInstanceChannel later (socketFile());
    EXPECT_EQ (later.handOverOrListen ("/3.mp3"), SingleInstanceChannel::Outcome::handedOver);
    dispatchUntil ([&] { return first.received.size() == 3; });
    EXPECT_EQ (first.received[2], "/3.mp3");
}

TEST_F (SingleInstanceProgram, SilentClientsDoNotKeepARealSecondStartFromHandingOver)
{
    test::Subprocess first ({ ZELVO_BINARY }, environment());
    ASSERT_TRUE (waitForSocket (first));

    std::vector<int> silent;
    for (int i = 0; i < 3; ++i)
        silent.push_back (connectRaw());
    for (const int fd : silent)
        ASSERT_GE (fd, 0);

    test::Subprocess second ({ ZELVO_BINARY, song.getFullPathName().toStdString() }, environment());
    EXPECT_EQ (second.waitForExit (10000), std::optional<int> (0));

    const auto log = temp.file ("data/zelvo.log");
    test::pollUntil ([&] { return log.loadFileAsString().contains ("info [instance] Took a second start's command line"); }, 20000);
    EXPECT_TRUE (log.loadFileAsString().contains ("info [instance] Took a second start's command line"));

    for (const int fd : silent)
        ::close (fd);
    EXPECT_TRUE (first.isRunning());
    EXPECT_EQ (first.terminate(), std::optional<int> (0));
    EXPECT_EQ (second.terminate(), std::optional<int> (0));
}

TEST_F (SingleInstance, AFloodOfHugeMessagesNeitherReachesNorStallsTheMessageThread)
{
    test::LogCapture log;
    FirstInstance first (socketFile());
    ASSERT_EQ (first.outcome, SingleInstanceChannel::Outcome::listening);

    // The callback does what the program does with a command line.
    first.collect ([] (const juce::String& line) { existingItems (line); });

    // A longest gap between the ticks of a 10 ms timer shows any stall.
    struct GapTimer : juce::Timer
    {
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (last > 0.0)
                longest = std::max (longest, now - last);
            last = now;
        }
        double last = 0.0, longest = 0.0;
    } timer;
    timer.startTimer (10);

    // Each message is one command line of a million bytes, its end marked
    // both ways a listener might look for it.
    std::string message;
    for (int i = 0; i < 499999; ++i)
        message += "a ";
    message += "a";
    message += '\0';

    std::atomic<int> finished { 0 };
    std::vector<std::thread> senders;
    for (int i = 0; i < 20; ++i)
        senders.emplace_back ([&]
        {
            const int fd = connectRaw();
            if (fd >= 0)
            {
                for (size_t sent = 0; sent < message.size();)
                {
                    const auto n = ::send (fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += (size_t) n;
                }
                ::shutdown (fd, SHUT_WR);
                char reply[16];
                while (::recv (fd, reply, sizeof (reply), 0) > 0) {}
                ::close (fd);
            }
            ++finished;
        });

    dispatchUntil ([&] { return finished == 20; }, 120000);
    for (auto& t : senders)
        t.join();
    test::runMessageLoopFor (500); // nothing may arrive
    timer.stopTimer();

    EXPECT_TRUE (first.received.isEmpty());
    EXPECT_LT (timer.longest, 1000.0);
    Log::flush(); // all but the first refusal are counted as repeats of it
    EXPECT_EQ (timesLogged (log, "warning", "Refused a second start's command line of more than 256 KB"), 20);
    for (const auto& line : log.linesAt ("warning", "instance"))
        EXPECT_TRUE (line.contains ("Refused a second start's command line of more than 256 KB")) << line;
}

TEST_F (SingleInstance, AFloodOfBadConnectionsCostsTheLogAFewLinesAndNotItsHistory)
{
    test::LogCapture log;
    Log::info ("app", "Written before the flood");

    FirstInstance first (socketFile());
    ASSERT_EQ (first.outcome, SingleInstanceChannel::Outcome::listening);
    first.collect();

    // Clients that connect and hang up at once, from a few threads.
    constexpr int threads = 4, perThread = 2500;
    std::atomic<int> connected { 0 };
    std::vector<std::thread> clients;
    for (int t = 0; t < threads; ++t)
        clients.emplace_back ([&]
        {
            for (int i = 0; i < perThread; ++i)
                if (const int fd = connectRaw(); fd >= 0)
                {
                    ++connected;
                    ::close (fd);
                }
        });
    for (auto& client : clients)
        client.join();
    ASSERT_EQ (connected.load(), threads * perThread);

    // Every hang-up is in the log, most of them as a count; the last count
    // goes out within a few seconds although no other line follows it.
    const auto hangUps = [&] { return timesLogged (log, "warning", "A second start hung up before its command line was complete"); };
    EXPECT_TRUE (test::pollUntil ([&] { return hangUps() == threads * perThread; }, 20000)) << hangUps();

    const auto written = log.lines();
    EXPECT_LT (written.size(), 40) << written.joinIntoString ("\n");
    EXPECT_TRUE (written[0].endsWith (" info [app] Written before the flood")) << written[0];
    EXPECT_FALSE (LogFile::oldFile (log.file(), 1).exists());

    // And the listener still serves a start that means it.
    SingleInstanceChannel second (socketFile());
    EXPECT_EQ (second.handOverOrListen ("/after.mp3"), SingleInstanceChannel::Outcome::handedOver);
    dispatchUntil ([&] { return ! first.received.isEmpty(); });
    EXPECT_EQ (first.received, juce::StringArray ("/after.mp3"));
}

TEST_F (SingleInstanceProgram, ARealSecondStartHandsOverA200KbCommandLineWhole)
{
    FirstInstance first (socketFile());
    ASSERT_EQ (first.outcome, SingleInstanceChannel::Outcome::listening);
    first.collect();

    // One argument may hold 128 KB at most, so the line is made of several.
    std::vector<std::string> arguments { ZELVO_BINARY, song.getFullPathName().toStdString() };
    juce::String expected = song.getFullPathName().quoted();
    for (int i = 0; i < 4; ++i)
    {
        const auto path = "/nowhere/" + std::string (51200, (char) ('k' + i));
        arguments.push_back (path);
        expected << " " << juce::String (path);
    }
    ASSERT_GT (expected.getNumBytesAsUTF8(), 200u * 1024u);

    test::Subprocess second (arguments, environment());
    EXPECT_EQ (second.waitForExit (20000), std::optional<int> (0));
    dispatchUntil ([&] { return ! first.received.isEmpty(); });

    ASSERT_EQ (first.received.size(), 1);
    EXPECT_TRUE (first.received[0] == expected);
}

TEST_F (SingleInstanceProgram, ASecondStartThatCannotHandOverSaysSoAndDoesNotRun)
{
    // A first instance that is stuck: it takes connections and never answers.
    const int stuck = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy (address.sun_path, socketFile().getFullPathName().toRawUTF8());
    ASSERT_EQ (::bind (stuck, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (stuck, 4), 0);

    const auto output = temp.file ("second.out");
    test::Subprocess second ({ ZELVO_BINARY, song.getFullPathName().toStdString() }, environment(),
                             output.getFullPathName().toStdString());
    const auto exitCode = second.waitForExit (30000);
    ::close (stuck);

    ASSERT_TRUE (exitCode.has_value());
    EXPECT_NE (*exitCode, 0);

    const juce::String said = "error [instance] ZELVO is already running but did not take this start's command line";
    EXPECT_TRUE (output.loadFileAsString().contains (said)) << output.loadFileAsString();
    EXPECT_TRUE (temp.file ("data/zelvo.log").loadFileAsString().contains (said));
    EXPECT_FALSE (temp.file ("data/library.db").exists());
}

} // namespace
} // namespace zelvo

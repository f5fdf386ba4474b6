/*
 * Tests SleepInhibitor by pointing the system-bus address variable at a private bus, on which a
 * minimal logind manager answers Inhibit. One test checks the arguments sent and that the lock is
 * given back once the inhibitor is destroyed. The other checks that an unreachable bus leaves
 * nothing held.
 */
#include "cd/SleepInhibitor.h"
#include "support/PrivateSessionBus.h"
#include "support/ScopedEnvironment.h"
#include "support/WaitFor.h"
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace zelvo
{
namespace
{
/** logind's manager, reduced to Inhibit, on a private bus. It hands out the
    write end of a pipe and keeps the read end, which sees the end of the
    pipe once every holder of the lock has let go. */
class StandInLogind
{
public:
    // Takes the login1 name and serves Inhibit (four strings in, one file descriptor out) on its
    // own event loop thread, so calls are answered while the test thread waits inside
    // SleepInhibitor.
    explicit StandInLogind (const std::string& address)
        : connection (sdbus::createSessionBusConnectionWithAddress (address))
    {
        connection->requestName ("org.freedesktop.login1");
        object = sdbus::createObject (*connection, "/org/freedesktop/login1");
        object->registerMethod ("org.freedesktop.login1.Manager", "Inhibit", "ssss", "h",
                                [this] (sdbus::MethodCall call) { inhibit (std::move (call)); });
        object->finishRegistration();
        connection->enterEventLoopAsync();
    }

    // Stops the event loop thread first, then closes the kept read end if an Inhibit call left
    // one.
    ~StandInLogind()
    {
        connection->leaveEventLoop();
        if (kept >= 0)
            ::close (kept);
    }

    // Copied under the lock, because inhibit() writes the arguments from the event loop thread.
    std::vector<std::string> arguments() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return asked;
    }

    // Returns false until an Inhibit call has made a pipe. poll with a zero timeout does not wait,
    // and POLLHUP on the read end means every write end, the inhibitor's included, has closed.
    bool released() const
    {
        std::lock_guard<std::mutex> guard (lock);
        if (kept < 0)
            return false;
        pollfd p { kept, POLLIN, 0 };
        return ::poll (&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
    }

private:
    // Reads what, who, why and mode in that order, records them and the read end under the lock,
    // then replies with the write end.
    void inhibit (sdbus::MethodCall call)
    {
        std::string what, who, why, mode;
        call >> what >> who >> why >> mode;
        int ends[2];
        if (::pipe (ends) != 0)
            throw sdbus::Error ("org.freedesktop.DBus.Error.Failed", "no pipe");
        {
            std::lock_guard<std::mutex> guard (lock);
            asked = { what, who, why, mode };
            kept = ends[0];
        }
        auto reply = call.createReply();
        reply << sdbus::UnixFd (ends[1]); // a copy goes with the reply
        reply.send();
        ::close (ends[1]);
    }

    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
    mutable std::mutex lock;
    std::vector<std::string> asked;
    // Stays at -1 until the first Inhibit call, and released() reads that as not released.
    int kept = -1;
};

// The lock is requested with sleep:idle, the program name, the given reason and block mode.
// Release is polled for after the scope ends, because the hang-up appears only once the descriptor
// has actually closed.
TEST (SleepInhibitor, HoldsLogindsLockUntilItEnds)
{
    test::PrivateSessionBus bus;
    ASSERT_FALSE (bus.address().empty());
    test::ScopedEnvironment environment;
    environment.set ("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    StandInLogind logind (bus.address());
    {
        SleepInhibitor awake ("Importing a CD");
        EXPECT_TRUE (awake.isHeld());
        EXPECT_EQ (logind.arguments(), (std::vector<std::string> { "sleep:idle", "ZELVO", "Importing a CD", "block" }));
        EXPECT_FALSE (logind.released());
    }
    EXPECT_TRUE (test::pollUntil ([&] { return logind.released(); }));
}

// The socket path does not exist, so connecting fails and the inhibitor reports that it holds
// nothing, without throwing.
TEST (SleepInhibitor, WithoutASystemBusNothingHappens)
{
    test::ScopedEnvironment environment;
    environment.set ("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zelvo-system-bus");
    SleepInhibitor awake ("Importing a CD");
    EXPECT_FALSE (awake.isHeld());
}
} // namespace
} // namespace zelvo

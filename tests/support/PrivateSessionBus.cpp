/*
 * Runs a dbus-daemon of its own for tests. The constructor writes a session config that listens on
 * a socket in a temporary folder and allows every send, eavesdrop and name, starts the daemon,
 * then polls the address file until an address appears. stop terminates the daemon, and the
 * destructor calls it.
 */
#include "support/PrivateSessionBus.h"

#include <chrono>
#include <thread>

namespace zelvo::test
{
PrivateSessionBus::PrivateSessionBus()
{
    const auto socket = folder.file ("bus");
    const auto config = folder.file ("session.conf");
    const auto addressFile = folder.file ("address");

    config.replaceWithText (
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:path=" + socket.getFullPathName() + "</listen>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n");

    // --nofork keeps the daemon as the child process so terminate reaches it, and
    // --print-address=1 writes the address on descriptor 1.
    daemon = std::make_unique<Subprocess> (
        std::vector<std::string> { "/usr/bin/dbus-daemon", "--nofork", "--print-address=1",
                                   "--config-file=" + config.getFullPathName().toStdString() },
        std::vector<std::pair<std::string, std::string>> {},
        addressFile.getFullPathName().toStdString());

    // The daemon prints its address once it accepts connections.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // The wait ends after 20 s or as soon as the daemon exits, and in either case the address
    // stays empty.
    while (std::chrono::steady_clock::now() < deadline && daemon->isRunning())
    {
        const auto printed = addressFile.loadFileAsString().trim();
        if (printed.isNotEmpty())
        {
            // Only the first printed line is kept as the address.
            busAddress = printed.upToFirstOccurrenceOf ("\n", false, false).toStdString();
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

PrivateSessionBus::~PrivateSessionBus()
{
    stop();
}

void PrivateSessionBus::stop()
{
    if (daemon != nullptr)
        daemon->terminate();
    // After reset the pointer is null, so a second stop, such as the destructor's after an
    // explicit one, does nothing.
    daemon.reset();
}
} // namespace zelvo::test

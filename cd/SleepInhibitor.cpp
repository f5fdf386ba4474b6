/*
 * Takes a logind inhibitor lock over the system D-Bus in the constructor and releases it in the
 * destructor by closing the descriptor logind returned. If the bus or logind fails, the error is
 * logged and the object holds no lock.
 */
#include "cd/SleepInhibitor.h"

#include "core/Log.h"
#include <sdbus-c++/sdbus-c++.h>
#include <chrono>
#include <unistd.h>

namespace zelvo
{
SleepInhibitor::SleepInhibitor (const juce::String& why)
{
    try
    {
        auto connection = sdbus::createSystemBusConnection();
        auto logind = sdbus::createProxy (*connection, "org.freedesktop.login1", "/org/freedesktop/login1");
        sdbus::UnixFd fd;
        // The arguments are what, who, why and mode. The call gives up after 3 seconds, and an
        // sdbus error lands in the catch below.
        logind->callMethod ("Inhibit")
            .onInterface ("org.freedesktop.login1.Manager")
            .withTimeout (std::chrono::seconds (3))
            .withArguments (std::string ("sleep:idle"), std::string ("ZELVO"), why.toStdString(), std::string ("block"))
            .storeResultsTo (fd);
        // release takes the descriptor out of UnixFd so it is not closed when fd goes out of
        // scope; the lock then outlives the dropped connection and proxy.
        lockFd = fd.release();
    }
    catch (const std::exception& e)
    {
        Log::info ("cd", "the machine may sleep during the import: " + juce::String (e.what()));
    }
}

SleepInhibitor::~SleepInhibitor()
{
    if (lockFd >= 0)
        ::close (lockFd);
}
} // namespace zelvo

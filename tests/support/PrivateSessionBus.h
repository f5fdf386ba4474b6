#pragma once

#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <memory>
#include <string>

namespace zelvo::test
{
/** A D-Bus session bus of our own (dbus-daemon on a socket in a temporary
    folder) that activates no services, so only what a test puts on it is
    there. Stopped when destroyed. */
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    PrivateSessionBus (const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator= (const PrivateSessionBus&) = delete;

    /** The address for DBUS_SESSION_BUS_ADDRESS; empty if the daemon did not start. */
    const std::string& address() const noexcept { return busAddress; }

    void stop();

private:
    TempFolder folder;
    std::unique_ptr<Subprocess> daemon;
    std::string busAddress;
};
} // namespace zelvo::test

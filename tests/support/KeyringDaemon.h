#pragma once

#include "support/PrivateSessionBus.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <memory>
#include <string>

namespace zelvo::test
{
/** A desktop keyring of our own: gnome-keyring-daemon serving the Secret
    Service on a private session bus, with an unlocked login keyring in a
    temporary folder. Stopped when destroyed. */
class KeyringDaemon
{
public:
    KeyringDaemon();
    ~KeyringDaemon();

    KeyringDaemon (const KeyringDaemon&) = delete;
    KeyringDaemon& operator= (const KeyringDaemon&) = delete;

    /** True once the keyring took a first secret. */
    bool isReady() const noexcept { return ready; }
    const std::string& busAddress() const noexcept { return bus.address(); }

    /** What secret-tool finds stored under the attribute name = `name`; empty when nothing. */
    std::string lookUp (const std::string& name) const;

    /** The one keyring of this test process, whose bus this process now
        uses as its session bus. GLib keeps one session bus connection per
        process, so a process cannot move to another keyring once it used
        one; this also keeps GLib from ending the process when the bus
        goes away at exit. */
    static KeyringDaemon& forThisProcess();

private:
    std::string runSecretTool (const std::string& arguments) const;

    TempFolder folder;
    PrivateSessionBus bus;
    std::unique_ptr<Subprocess> daemon;
    bool ready = false;
};
} // namespace zelvo::test

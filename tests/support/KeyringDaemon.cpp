/*
 * Runs a private gnome-keyring-daemon for tests on its own session bus, with its runtime and data
 * directories and HOME inside a temporary folder. The constructor starts the daemon, then polls
 * secret-tool until a stored probe secret can be read back, which sets `ready`. lookUp and the
 * probe both go through runSecretTool, a shell command on the same bus whose output is read back
 * from a file. forThisProcess keeps one keyring for the process's lifetime and points GLib's
 * session bus at it.
 */
#include "support/KeyringDaemon.h"

#include <gio/gio.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace zelvo::test
{
namespace
{
std::string quoted (const std::string& text)
{
    // Single-quotes text for sh: each ' becomes '\'' (close, escaped quote, reopen), so it's turns
    // into 'it'\''s'.
    std::string out = "'";
    for (auto c : text)
        out += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return out + "'";
}
} // namespace

KeyringDaemon::KeyringDaemon()
{
    // With no bus address, no daemon is launched and `ready` stays false.
    if (bus.address().empty())
        return;

    const auto runtime = folder.file ("runtime");
    // XDG_RUNTIME_DIR must be private to the user, hence mode 0700.
    runtime.createDirectory();
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    folder.file ("data").createDirectory();

    // The shell pipes the unlock password on stdin; exec replaces the shell, so the Subprocess
    // tracks the daemon itself.
    daemon = std::make_unique<Subprocess> (
        std::vector<std::string> { "/bin/sh", "-c",
                                   "printf %s zelvo-test | exec /usr/bin/gnome-keyring-daemon --unlock --foreground --components=secrets" },
        std::vector<std::pair<std::string, std::string>> {
            { "DBUS_SESSION_BUS_ADDRESS", bus.address() },
            { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() },
            { "XDG_DATA_HOME", folder.file ("data").getFullPathName().toStdString() },
            { "HOME", folder.path().getFullPathName().toStdString() } },
        folder.file ("daemon.log").getFullPathName().toStdString());

    // Ready once a secret can be stored.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // Tries for up to 20 s and stops early if the daemon exits.
    while (std::chrono::steady_clock::now() < deadline && daemon->isRunning())
    {
        runSecretTool ("printf %s probe | secret-tool store --label=probe zelvo-test probe");
        if (runSecretTool ("secret-tool lookup zelvo-test probe 2>/dev/null") == "probe")
        {
            ready = true;
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

KeyringDaemon::~KeyringDaemon()
{
    // The daemon is stopped, with up to 5 s allowed, before the bus it uses is shut down.
    if (daemon != nullptr)
        daemon->terminate (5000);
    daemon.reset();
    bus.stop();
}

std::string KeyringDaemon::runSecretTool (const std::string& command) const
{
    // Every call writes to the same file, and the result is read back after the command exits or
    // its 10 s wait ends.
    const auto output = folder.file ("secret-tool.out");
    Subprocess tool ({ "/bin/sh", "-c", command }, { { "DBUS_SESSION_BUS_ADDRESS", bus.address() } },
                     output.getFullPathName().toStdString());
    tool.waitForExit (10000);
    return output.loadFileAsString().toStdString();
}

std::string KeyringDaemon::lookUp (const std::string& name) const
{
    return runSecretTool ("secret-tool lookup name " + quoted (name) + " 2>/dev/null");
}

KeyringDaemon& KeyringDaemon::forThisProcess()
{
    struct ProcessKeyring
    {
        // The keyring member is built before this body runs, so its bus address exists when setenv
        // reads it.
        ProcessKeyring()
        {
            ::setenv ("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().c_str(), 1);
            // GLib keeps this connection as the process's session bus, so later GLib users reach
            // the private bus.
            connection = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, nullptr);
            // Without this, the bus closing at exit would make GLib end the process.
            if (connection != nullptr)
                g_dbus_connection_set_exit_on_close (connection, FALSE);
        }

        ~ProcessKeyring()
        {
            if (connection != nullptr)
                g_object_unref (connection);
        }

        KeyringDaemon keyring;
        GDBusConnection* connection = nullptr;
    };

    // Built on first call and kept until exit; on destruction the connection is released before
    // the keyring member is destroyed.
    static ProcessKeyring processKeyring;
    return processKeyring.keyring;
}
} // namespace zelvo::test

/*
 * Starts a private Xvfb server on a free display number and runs the program against it with its
 * own home, runtime and data folders, so tests can look at the screen and drive the program.
 * VirtualScreen picks the number and waits until the server holds the display's lock and accepts a
 * connection. DesktopSession connects XWindows to that screen in its constructor, and its database
 * helpers open library.db directly between program runs. Every poll goes through waitFor, which
 * quit, closeUntil and waitForWindow all build on. Screenshots come from ImageMagick's import, and
 * clicks and keys from xdotool, both pointed at this screen's display.
 */
#include "library/DatabaseSettings.h"
#include "DesktopSession.h"

#include "core/Settings.h"
#include "library/Database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zelvo::test
{
namespace
{
// The X server that holds the display's lock file: a server that lost the
// number to another one started at the same moment exits only a little later,
// and until then the winner's socket would pass for its own.
bool ownsDisplay (int number, const Subprocess& server)
{
    // The lock file holds the owning server's process id as text. A missing or empty file gives an
    // empty string, which counts as not owned.
    const auto lock = juce::File ("/tmp/.X" + juce::String (number) + "-lock").loadFileAsString().trim();
    return lock.isNotEmpty() && lock.getIntValue() == (int) server.processId();
}

bool socketExists (int number)
{
    // A number counts as taken when either its socket or its lock file is present, so a lock file
    // left behind by a server that has gone also makes the number be skipped.
    return juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists()
           || juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists();
}
} // namespace

VirtualScreen::VirtualScreen (int width, int height)
{
    // Spread parallel test processes over the numbers; a taken one is skipped.
    const int first = 200 + (int) (::getpid() % 500);

    // At most 40 consecutive numbers are tried, stopping at the first that works. For example,
    // process id 12345 gives first = 200 + 345 = 545, so :545 through :584 are tried.
    for (int number = first; number < first + 40 && name.empty(); ++number)
    {
        if (socketExists (number))
            continue;

        const auto display = ":" + std::to_string (number);
        // With -nolisten tcp the server is reached only through the local socket, which is the
        // same socket the readiness check below looks for.
        server = std::make_unique<Subprocess> (std::vector<std::string> {
            "/usr/bin/Xvfb", display, "-screen", "0", std::to_string (width) + "x" + std::to_string (height) + "x24",
            "-nolisten", "tcp", "-noreset" });

        // Polls up to 500 times with 20 ms between polls, about ten seconds in all. It stops early
        // if the server process exits.
        for (int i = 0; i < 500 && server->isRunning(); ++i)
        {
            // The display is ready only when the socket exists, the lock names this server's
            // process id, and a probe client can connect. The socket alone could belong to a rival
            // server on the same number.
            if (juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists() && ownsDisplay (number, *server))
            {
                XWindows probe (display);
                if (probe.isConnected())
                {
                    name = display;
                    break;
                }
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        if (name.empty())
            server.reset(); // lost the number to another server, or it failed: try the next
    }
}

VirtualScreen::~VirtualScreen()
{
    // When every attempt failed, server is null and name stays empty, so hasScreen reports false.
    if (server != nullptr)
        server->terminate();
}

DesktopSession::DesktopSession()
    : windows (screen.display())
{
    // The windows member was built from screen.display(), which works only because screen is
    // declared before windows. The runtime folder is set to mode 0700 because the XDG base
    // directory specification asks for a private XDG_RUNTIME_DIR.
    for (const auto* name : { "runtime", "music" })
        temp.file (name).createDirectory();
    ::mkdir (dataFolder().getFullPathName().toRawUTF8(), 0700);
    ::chmod (temp.file ("runtime").getFullPathName().toRawUTF8(), 0700);

    // Windows come and go while a test looks at them.
    XWindows::ignoreErrors();

    // The server keeps them (it runs with -noreset) for the programs started on it.
    if (windows.isConnected())
        windows.createWindowManagerAtoms();
}

DesktopSession::~DesktopSession() = default;

void DesktopSession::setSetting (const juce::String& key, const juce::String& value)
{
    // The database is opened only for this call and closed on return, so it does not stay open
    // into a program run that follows.
    Database db (dataFolder().getChildFile ("library.db"));
    DatabaseSettings settings (db);
    settings.set (key, value);
}

juce::String DesktopSession::setting (const juce::String& key)
{
    Database db (dataFolder().getChildFile ("library.db"));
    DatabaseSettings settings (db);
    return settings.get (key);
}

void DesktopSession::addMusicFolder()
{
    Database db (dataFolder().getChildFile ("library.db"));
    insertFolder (db, musicFolder().getFullPathName());
}

juce::int64 DesktopSession::addSong (const SongRow& row)
{
    Database db (dataFolder().getChildFile ("library.db"));
    return insertSong (db, row);
}

DesktopSession::Environment DesktopSession::environment (const Environment& extra) const
{
    // The bus address names a path in the temp folder that this code never creates. No session bus
    // is reachable unless a test overrides the address.
    Environment env {
        { "DISPLAY", screen.display() },
        { "HOME", capture.home().getFullPathName().toStdString() },
        { "XDG_RUNTIME_DIR", temp.file ("runtime").getFullPathName().toStdString() },
        { "XDG_CONFIG_HOME", capture.home().getChildFile (".config").getFullPathName().toStdString() },
        { "ZELVO_DATA_DIR", dataFolder().getFullPathName().toStdString() },
        { "ZELVO_ALLOW_SECOND_INSTANCE", "" },
        { "ZELVO_START_PAGE", "" },
        // No desktop services: no settings portal, no GTK theme.
        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + temp.file ("no-bus").getFullPathName().toStdString() },
        { "GTK_THEME", "" },
    };

    // Entries from extra are laid over the base list. A known name gets the new value; an unknown
    // one is added at the end. For example, {"ZELVO_START_PAGE", "mini"} replaces the empty
    // default instead of adding a second entry.
    for (const auto& [name, value] : extra)
    {
        auto found = std::find_if (env.begin(), env.end(), [&] (const auto& e) { return e.first == name; });
        if (found != env.end())
            found->second = value;
        else
            env.emplace_back (name, value);
    }
    return env;
}

std::unique_ptr<Subprocess> DesktopSession::start (const Environment& extra, const std::vector<std::string>& arguments)
{
    // starts is incremented before the output file is named, so the first start writes
    // zelvo-output-1.txt, which is the file programOutput reads. Later starts write files numbered
    // 2, 3 and so on.
    std::vector<std::string> command { ZELVO_BINARY };
    command.insert (command.end(), arguments.begin(), arguments.end());
    return std::make_unique<Subprocess> (command, environment (extra),
                                         outputFile (++starts).getFullPathName().toStdString());
}

std::vector<XWindows::Window> DesktopSession::zelvoWindows()
{
    return windows.windowsNamed ("ZELVO");
}

bool DesktopSession::waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    // With the default of 20000 ms this makes up to about 400 polls, 50 ms apart.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        // One last check after the deadline means a condition that became true during the final
        // sleep still counts.
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        for (const auto window : windows.windowsNamed ("ZELVO", false))
            windows.wakeUp (window);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return true;
}

bool DesktopSession::quit (Subprocess& program)
{
    const auto exitCode = program.terminate (20000);
    // The server takes the windows down a moment after the program has gone.
    waitFor ([&] { return windows.windowsNamed ("ZELVO", false).empty(); });
    // Comparing with optional<int>(0) fails both for a nonzero exit code and for no exit code at
    // all. The wait for the windows above runs either way, and its result is not checked.
    if (exitCode == std::optional<int> (0))
        return true;
    ADD_FAILURE() << "exit code " << (exitCode ? std::to_string (*exitCode) : std::string ("none"))
                  << ", output:\n" << programOutput();
    return false;
}

bool DesktopSession::closeUntil (XWindows::Window window, const std::function<bool()>& done)
{
    // lastAsked starts 10 s in the past so that the first poll sends a close request at once. The
    // millisecond counter is unsigned, so the wrapped subtraction still gives the right
    // difference.
    auto lastAsked = juce::Time::getMillisecondCounter() - 10000;
    return waitFor ([&] {
        if (done())
            return true;
        // A close request is sent again every 3 s until done holds, for up to 30 s in all.
        if (juce::Time::getMillisecondCounter() - lastAsked > 3000)
        {
            windows.requestClose (window);
            lastAsked = juce::Time::getMillisecondCounter();
        }
        return false;
    }, 30000);
}

XWindows::Window DesktopSession::waitForWindow (int timeoutMs)
{
    // A window the framework maps while it sets itself up may go again at
    // once; the one to use is the one that stays mapped for a moment.
    XWindows::Window candidate = 0;
    auto since = std::chrono::steady_clock::now();
    waitFor ([&] {
        const auto shown = zelvoWindows();
        const auto now = std::chrono::steady_clock::now();
        // Zero windows or several windows clear the candidate, so the 300 ms clock starts again
        // once a single window shows.
        if (shown.size() != 1)
        {
            candidate = 0;
            return false;
        }
        // A different single window restarts the clock. For example, a window replaced 100 ms
        // after it was mapped has to stay for a fresh 300 ms.
        if (shown.front() != candidate)
        {
            candidate = shown.front();
            since = now;
        }
        return now - since >= std::chrono::milliseconds (300);
    }, timeoutMs);
    // The check here is separate from the wait, so even after a timeout a window that is the only
    // one mapped is still returned.
    const auto found = zelvoWindows();
    return found.size() == 1 ? found.front() : 0;
}

juce::File DesktopSession::screenshotFolder()
{
    return juce::File (ZELVO_BINARY).getParentDirectory().getParentDirectory().getChildFile ("screenshots");
}

juce::Image DesktopSession::screenshot (const juce::String& artefactName)
{
    const auto file = artefactName.isNotEmpty() ? screenshotFolder().getChildFile (artefactName + ".png")
                                                : temp.file ("screen.png");
    file.getParentDirectory().createDirectory();
    // The old file is deleted first, so a failed import cannot hand back an earlier picture from
    // the same path.
    file.deleteFile();

    Subprocess import ({ "/usr/bin/import", "-display", screen.display(), "-window", "root", file.getFullPathName().toStdString() });
    // An import that fails or runs past 30 s gives an invalid Image, which callers check with
    // isValid.
    if (import.waitForExit (30000) != std::optional<int> (0))
        return {};

    return juce::ImageFileFormat::loadFrom (file);
}

bool DesktopSession::xdotool (const std::vector<std::string>& arguments)
{
    std::vector<std::string> command { "/usr/bin/xdotool" };
    command.insert (command.end(), arguments.begin(), arguments.end());
    Subprocess process (command, { { "DISPLAY", screen.display() } });
    // True only when xdotool exits with code 0 within 20 s.
    return process.waitForExit (20000) == std::optional<int> (0);
}
} // namespace zelvo::test

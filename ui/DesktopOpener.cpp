/*
 * Opens a file or address with the desktop's default handler by running xdg-open. openNow blocks
 * until that program exits, so open runs it as a background job and passes the result to onDone.
 */
#include "ui/DesktopOpener.h"

#include "core/BackgroundJob.h"
#include "core/Log.h"

#include <juce_events/juce_events.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace zelvo
{
bool DesktopOpener::openNow (const juce::String& target)
{
    const auto text = target.toStdString();
    std::string program = "xdg-open";
    // posix_spawnp takes writable argument strings, so the program name lives in its own
    // std::string; the list ends with a null.
    char* argv[] = { program.data(), const_cast<char*> (text.c_str()), nullptr };

    pid_t pid = 0;
    if (const auto error = posix_spawnp (&pid, "xdg-open", nullptr, nullptr, argv, environ); error != 0)
    {
        Log::warning ("ui", "Could not start xdg-open: " + juce::String (std::strerror (error)));
        return false;
    }

    int status = 0;
    // Waiting is retried whenever a signal interrupts it.
    while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Only a normal exit with status 0 counts as success; a program ended by a signal is logged as
    // -1.
    if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
        return true;

    Log::warning ("ui", "xdg-open could not open it (exit status " + juce::String (WIFEXITED (status) ? WEXITSTATUS (status) : -1) + ")");
    return false;
}

void DesktopOpener::open (juce::ThreadPool& pool, const juce::String& target, std::function<void (bool)> onDone)
{
    BackgroundJob::start<bool> (
        pool, "Open", BackgroundJob::unowned(), [target] (const BackgroundJob::ShouldStop&) { return openNow (target); },
        [done = std::move (onDone)] (bool opened) {
            // A null onDone is allowed and simply skipped.
            if (done != nullptr)
                done (opened);
        });
}
} // namespace zelvo

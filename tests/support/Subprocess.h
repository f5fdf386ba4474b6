#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelvo::test
{
/** Waits for a forked child to end and gives its exit code, or 128 plus the
    signal that ended it; a child still running at the timeout is killed and
    nothing is given, so a child that hangs fails its test instead of holding
    the run up. */
std::optional<int> reapChild (pid_t child, int timeoutMs);

/** A child process started with extra environment variables; killed when
    destroyed if it is still running. Output goes to the given file (or is
    discarded). */
class Subprocess
{
public:
    /** Another user's ids for the child to take before it starts (needs root). */
    struct User
    {
        uid_t uid;
        gid_t gid;
    };

    Subprocess (const std::vector<std::string>& arguments,
                const std::vector<std::pair<std::string, std::string>>& environment = {},
                const std::string& outputFile = {},
                std::optional<User> runAs = std::nullopt);
    ~Subprocess();

    Subprocess (const Subprocess&) = delete;
    Subprocess& operator= (const Subprocess&) = delete;

    bool started() const noexcept { return pid > 0; }

    /** The process's id (-1 when it did not start). */
    pid_t processId() const noexcept { return pid; }

    /** The exit code once the process has ended within the timeout. */
    std::optional<int> waitForExit (int timeoutMs);

    bool isRunning();

    /** Sends SIGTERM and waits for the exit code. */
    std::optional<int> terminate (int timeoutMs = 10000);

private:
    pid_t pid = -1;
    std::optional<int> exitCode;
};
} // namespace zelvo::test

#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelvo::test
{
/** A child process started with extra environment variables; killed when
    destroyed if it is still running. Output goes to the given file (or is
    discarded). */
class Subprocess
{
public:
    Subprocess (const std::vector<std::string>& arguments,
                const std::vector<std::pair<std::string, std::string>>& environment = {},
                const std::string& outputFile = {});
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

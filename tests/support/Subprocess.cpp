#include "support/Subprocess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelvo::test
{
Subprocess::Subprocess (const std::vector<std::string>& arguments,
                        const std::vector<std::pair<std::string, std::string>>& environment,
                        const std::string& outputFile)
{
    pid = ::fork();
    if (pid != 0)
        return;

    for (const auto& [name, value] : environment)
        ::setenv (name.c_str(), value.c_str(), 1);

    const int out = ::open (outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0)
    {
        ::dup2 (out, STDOUT_FILENO);
        ::dup2 (out, STDERR_FILENO);
    }

    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);

    ::execv (argv[0], argv.data());
    ::_exit (127);
}

Subprocess::~Subprocess()
{
    if (isRunning())
    {
        ::kill (pid, SIGKILL);
        waitForExit (5000);
    }
}

std::optional<int> Subprocess::waitForExit (int timeoutMs)
{
    if (exitCode || pid <= 0)
        return exitCode;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        int status = 0;
        const auto rc = ::waitpid (pid, &status, WNOHANG);
        if (rc == pid)
        {
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            return exitCode;
        }
        if (rc < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

bool Subprocess::isRunning()
{
    return pid > 0 && ! waitForExit (0).has_value();
}

std::optional<int> Subprocess::terminate (int timeoutMs)
{
    if (isRunning())
        ::kill (pid, SIGTERM);
    return waitForExit (timeoutMs);
}
} // namespace zelvo::test

#include "support/Subprocess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zelvo::test
{
Subprocess::Subprocess (const std::vector<std::string>& arguments,
                        const std::vector<std::pair<std::string, std::string>>& environment,
                        const std::string& outputFile,
                        std::optional<User> runAs)
{
    // Everything the child needs is made before the fork: the test process
    // has threads, and a lock one of them held at that moment (the
    // allocator's, the log's) stays locked for ever in the child, so between
    // fork and exec the child makes only system calls.
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        const auto name = entry.substr (0, entry.find ('='));
        const bool replaced = std::any_of (environment.begin(), environment.end(),
                                           [&] (const auto& v) { return v.first == name; });
        if (! replaced)
            variables.push_back (entry);
    }
    for (const auto& [name, value] : environment)
        variables.push_back (name + "=" + value);

    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back (v.data());
    envp.push_back (nullptr);

    std::vector<std::string> args (arguments);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    const std::string output = outputFile.empty() ? "/dev/null" : outputFile;

    pid = ::fork();
    if (pid != 0)
        return;

    const int out = ::open (output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0)
    {
        ::dup2 (out, STDOUT_FILENO);
        ::dup2 (out, STDERR_FILENO);
    }

    if (runAs && (::setgroups (0, nullptr) != 0 || ::setgid (runAs->gid) != 0 || ::setuid (runAs->uid) != 0))
        ::_exit (126);

    ::execve (argv[0], argv.data(), envp.data());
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

namespace
{
// The child's exit code once it has ended within the timeout; it is not
// touched otherwise.
std::optional<int> waitForChild (pid_t child, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        int status = 0;
        const auto rc = ::waitpid (child, &status, WNOHANG);
        if (rc == child)
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        if (rc < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}
} // namespace

std::optional<int> Subprocess::waitForExit (int timeoutMs)
{
    if (! exitCode && pid > 0)
        exitCode = waitForChild (pid, timeoutMs);
    return exitCode;
}

std::optional<int> reapChild (pid_t child, int timeoutMs)
{
    if (child <= 0)
        return std::nullopt;

    const auto status = waitForChild (child, timeoutMs);
    if (! status && ::waitpid (child, nullptr, WNOHANG) == 0) // still ours, still running
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, nullptr, 0);
    }
    return status;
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

/*
 * Runs a callback in a forked child and returns its exit code; as root, the tree is first given to
 * nobody and the child runs as nobody.
 */
#include "support/UnprivilegedUser.h"

#include "support/Subprocess.h"

#include <ftw.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelvo::test
{
namespace
{
constexpr uid_t nobody = 65534;

int handOver (const char* path, const struct stat*, int, struct FTW*)
{
    return ::lchown (path, nobody, nobody) == 0 ? 0 : 1;
}
} // namespace

int asUnprivilegedUser (const juce::File& tree, const std::function<int()>& body)
{
    const bool root = ::geteuid() == 0;
    // FTW_PHYS keeps the walk off symlink targets.
    if (root && ::nftw (tree.getFullPathName().toRawUTF8(), handOver, 32, FTW_PHYS) != 0)
        return -1;

    const auto child = ::fork();
    if (child < 0)
        return -1;

    if (child == 0)
    {
        // The group goes first: once the user id is dropped, the child may no longer change its
        // group.
        if (root && (::setgid (nobody) != 0 || ::setuid (nobody) != 0))
            ::_exit (126);
        ::_exit (body());
    }

    // A status of 128 or more is a signal's, and counts as a death.
    const auto status = reapChild (child, 120000);
    return status && *status < 128 ? *status : -1;
}
} // namespace zelvo::test

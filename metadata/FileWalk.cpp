#include "metadata/FileWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <set>
#include <utility>
#include <vector>

namespace zelvo
{
namespace
{
struct Entry
{
    std::string name;
    bool isFolder = false;
    juce::int64 size = 0;
    juce::int64 modifiedMs = 0;
};

using Visitor = std::function<bool (const WalkedFile&, const FolderFiles&)>;
using FolderIds = std::set<std::pair<dev_t, ino_t>>;

juce::int64 milliseconds (const struct timespec& time)
{
    return (juce::int64) time.tv_sec * 1000 + (juce::int64) time.tv_nsec / 1000000;
}

// Reads and looks at the whole folder first and closes it before going
// deeper, so the walk holds one folder open at a time however deep it goes.
bool listFolder (const std::string& path, FolderIds& visited, std::vector<Entry>& entries)
{
    DIR* folder = ::opendir (path.c_str());
    if (folder == nullptr)
        return false;

    struct stat self {};
    if (::fstat (::dirfd (folder), &self) != 0 || ! visited.insert ({ self.st_dev, self.st_ino }).second)
    {
        ::closedir (folder);
        return false;
    }

    while (const auto* item = ::readdir (folder))
    {
        const std::string name (item->d_name);
        if (name == "." || name == "..")
            continue;

        struct stat info {};
        if (::fstatat (::dirfd (folder), item->d_name, &info, 0) != 0)
            continue; // a dangling link or a file that just went away

        if (S_ISDIR (info.st_mode))
            entries.push_back ({ name, true, 0, 0 });
        else if (S_ISREG (info.st_mode))
            entries.push_back ({ name, false, (juce::int64) info.st_size, milliseconds (info.st_mtim) });
    }

    ::closedir (folder);
    return true;
}

bool walkFolder (const std::string& path, FolderIds& visited, const Visitor& visit)
{
    std::vector<Entry> entries;
    if (! listFolder (path, visited, entries))
        return true;

    FolderFiles files;
    for (const auto& entry : entries)
        if (! entry.isFolder)
            files.names.add (juce::String::fromUTF8 (entry.name.data(), (int) entry.name.size()));

    const auto prefix = path.back() == '/' ? path : path + "/";
    WalkedFile file;
    file.folder = path;

    for (const auto& entry : entries)
    {
        if (entry.isFolder)
        {
            if (! walkFolder (prefix + entry.name, visited, visit))
                return false;
            continue;
        }

        file.path = prefix + entry.name;
        file.size = entry.size;
        file.modifiedMs = entry.modifiedMs;
        if (! visit (file, files))
            return false;
    }
    return true;
}
} // namespace

bool walkFiles (const juce::File& root, const Visitor& visit)
{
    FolderIds visited;
    return walkFolder (root.getFullPathName().toStdString(), visited, visit);
}
} // namespace zelvo

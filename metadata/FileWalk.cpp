/*
 * Walks folder trees with POSIX calls. Each folder is listed and looked at whole into a vector and
 * then closed, and only after that are its files handed to the visitor and its subfolders walked,
 * in listing order. A set of device and inode pairs is shared down the walk, so no folder is
 * walked twice and link loops end. Problems are added to the caller's WalkProblems as they are
 * met, and only a visitor that returns false ends the walk early.
 */
#include "metadata/FileWalk.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace zelvo
{
namespace
{
// What the listing keeps of one folder or regular file. Folders carry size and time 0, because
// nothing reads those for them.
struct Entry
{
    std::string name;
    bool isFolder = false;
    juce::int64 size = 0;
    juce::int64 modifiedMs = 0;
};

using Visitor = std::function<bool (const WalkedFile&, const FolderFiles&)>;
using FolderIds = std::set<std::pair<dev_t, ino_t>>;

// Truncates to whole milliseconds: 5 s and 1,999,999 ns give 5001.
juce::int64 milliseconds (const struct timespec& time)
{
    return (juce::int64) time.tv_sec * 1000 + (juce::int64) time.tv_nsec / 1000000;
}

bool isValidUtf8 (const std::string& name)
{
    return juce::CharPointer_UTF8::isValidString (name.data(), (int) name.size());
}

// Avoids a doubled slash under the root: "/" and "music" give "/music", and "/a" gives "/a/music".
std::string childPath (const std::string& folder, const std::string& name)
{
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Reads and looks at the whole folder first and closes it before going
// deeper, so the walk holds one folder open at a time however deep it goes.
// False when the folder is not to be walked (unreadable, or seen already).
bool listFolder (const std::string& path, FolderIds& visited, std::vector<Entry>& entries, WalkProblems& problems)
{
    DIR* folder = ::opendir (path.c_str());
    if (folder == nullptr)
    {
        problems.unreadable.push_back (path);
        return false;
    }

    // The identity comes from the open handle, so a folder reached through a link counts as the
    // folder it points to.
    struct stat self {};
    if (::fstat (::dirfd (folder), &self) != 0)
    {
        problems.unreadable.push_back (path);
        ::closedir (folder);
        return false;
    }
    if (! visited.insert ({ self.st_dev, self.st_ino }).second)
    {
        ::closedir (folder);
        return false;
    }

    for (;;)
    {
        // readdir gives null both at the end and on an error, and only a cleared errno tells the
        // two apart.
        errno = 0;
        const auto* item = ::readdir (folder);
        if (item == nullptr)
        {
            // A listing cut short by an error is not the whole folder.
            if (errno != 0)
                problems.unreadable.push_back (path);
            break;
        }

        const std::string name (item->d_name);
        if (name == "." || name == "..")
            continue;

        if (! isValidUtf8 (name))
        {
            problems.badNames.push_back (childPath (path, name));
            continue;
        }

        struct stat info {};
        // Flags 0 follow symbolic links, so a link to a folder is listed as a folder and a link to
        // a file as that file.
        if (::fstatat (::dirfd (folder), item->d_name, &info, 0) != 0)
        {
            // A dangling link or a file that just went away is gone; anything
            // else may still be there.
            if (errno != ENOENT && errno != ELOOP)
                problems.unreadable.push_back (childPath (path, name));
            continue;
        }

        // Anything that is neither a folder nor a regular file, such as a device, pipe or socket,
        // is dropped without a note.
        if (S_ISDIR (info.st_mode))
            entries.push_back ({ name, true, 0, 0 });
        else if (S_ISREG (info.st_mode))
            entries.push_back ({ name, false, (juce::int64) info.st_size, milliseconds (info.st_mtim) });
    }

    ::closedir (folder);
    return true;
}

bool walkFolder (const std::string& path, bool recursive, FolderIds& visited, const Visitor& visit,
                 WalkProblems& problems)
{
    std::vector<Entry> entries;
    // A folder that was not listed is passed over; it does not end the walk.
    if (! listFolder (path, visited, entries, problems))
        return true;

    // All of the folder's file names are gathered before the first visit, so every visitor call
    // sees the whole folder.
    FolderFiles files;
    for (const auto& entry : entries)
        if (! entry.isFolder)
            files.names.add (juce::String::fromUTF8 (entry.name.data(), (int) entry.name.size()));

    WalkedFile file;
    file.folder = path;

    for (const auto& entry : entries)
    {
        if (entry.isFolder)
        {
            // Subfolders are walked where they fall in the listing, between this folder's files. A
            // stop from below ends every level above it.
            if (recursive && ! walkFolder (childPath (path, entry.name), true, visited, visit, problems))
                return false;
            continue;
        }

        file.path = childPath (path, entry.name);
        file.size = entry.size;
        file.modifiedMs = entry.modifiedMs;
        if (! visit (file, files))
            return false;
    }
    return true;
}
} // namespace

bool walkFiles (const juce::File& root, const Visitor& visit, WalkProblems& problems, bool recursive)
{
    FolderIds visited;
    return walkFolder (root.getFullPathName().toStdString(), recursive, visited, visit, problems);
}

// A folder that cannot be opened gives false, so an unreadable mount point is never taken as
// empty.
bool isEmptyFolder (const juce::File& folder)
{
    DIR* listing = ::opendir (folder.getFullPathName().toRawUTF8());
    if (listing == nullptr)
        return false;

    bool empty = true;
    while (const auto* item = ::readdir (listing))
    {
        if (std::strcmp (item->d_name, ".") != 0 && std::strcmp (item->d_name, "..") != 0)
        {
            empty = false;
            break;
        }
    }
    ::closedir (listing);
    return empty;
}
} // namespace zelvo

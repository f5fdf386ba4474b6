#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace zelvo
{
/** One regular file met by walkFiles, with what the walk already knows of it. */
struct WalkedFile
{
    std::string path;          // full path, UTF-8
    std::string folder;        // full path of the folder it lies in
    juce::int64 size = 0;      // bytes
    juce::int64 modifiedMs = 0; // modification time, ms since 1970
};

/** The names of the regular files in one folder (not its subfolders), in the
    order the file system lists them; handed to the visitor with each file of
    that folder so that questions about the folder cost no second listing. */
struct FolderFiles
{
    juce::StringArray names;
};

/** What a walk could not see. Whatever lies below an unreadable path may
    still be there: the walk cannot tell, so it must not be taken as gone. */
struct WalkProblems
{
    /** Folders that could not be listed, or only in part, and entries that
        could not be looked at (a drive failing, no permission). */
    std::vector<std::string> unreadable;
    /** Files and folders whose names are not valid UTF-8, passed over. */
    std::vector<std::string> badNames;
};

/** Visits every regular file below `root`, recursively and depth-first, in
    the order the file system lists each folder. Symbolic links are followed;
    a folder already visited (a link loop, or the same folder reached twice)
    is not walked again. Unreadable folders and names that are not UTF-8 are
    passed over and noted in `problems`. The visitor returns false to stop
    the walk; walkFiles then returns false. Not recursive: only the files
    directly in `root`. */
bool walkFiles (const juce::File& root,
                const std::function<bool (const WalkedFile& file, const FolderFiles& folder)>& visit,
                WalkProblems& problems, bool recursive = true);

/** True when the folder can be listed and holds nothing at all: how the
    mount point of a drive that is not mounted looks. */
bool isEmptyFolder (const juce::File& folder);
} // namespace zelvo

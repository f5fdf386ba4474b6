#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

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

/** Visits every regular file below `root`, recursively and depth-first, in
    the order the file system lists each folder. Symbolic links are followed;
    a folder already visited (a link loop, or the same folder reached twice)
    is not walked again, and unreadable folders are passed over. The visitor
    returns false to stop the walk; walkFiles then returns false. */
bool walkFiles (const juce::File& root,
                const std::function<bool (const WalkedFile& file, const FolderFiles& folder)>& visit);
} // namespace zelvo

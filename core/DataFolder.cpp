/*
 * Works out the per-user data folder from the environment and creates it before returning it, so
 * each accessor below yields a path whose folders already exist. The folder is looked up and
 * created again on every call, so a change to the environment takes effect on the next call.
 */
#include "core/DataFolder.h"

#include <sys/stat.h>

namespace zelvo
{
namespace
{
juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

// Private to the user: the library holds listening habits and, later, keys.
void createPrivateFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return;

    const auto parent = folder.getParentDirectory();
    // A root directory is its own parent, so the check stops there. Otherwise the parent chain is
    // created with default permissions, and only the data folder itself gets the private mode
    // below.
    if (parent != folder && ! parent.isDirectory())
        parent.createDirectory();

    ::mkdir (folder.getFullPathName().toRawUTF8(), 0700);
}

juce::File locateDataFolder()
{
    const auto overridden = environment ("ZELVO_DATA_DIR");
    // A relative value is taken from the current working directory; for example,
    // ZELVO_DATA_DIR=data resolves to the "data" folder under the directory the program was
    // started in.
    if (overridden.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (overridden);

    const auto xdgDataHome = environment ("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and falls through to the home-directory default.
    if (xdgDataHome.isNotEmpty() && juce::File::isAbsolutePath (xdgDataHome))
        return juce::File (xdgDataHome).getChildFile ("ZELVO");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".local/share/ZELVO");
}
} // namespace

juce::File dataFolder()
{
    const auto folder = locateDataFolder();
    createPrivateFolder (folder);
    return folder;
}

juce::File databaseFile()
{
    return dataFolder().getChildFile ("library.db");
}

juce::File logFile()
{
    return dataFolder().getChildFile ("zelvo.log");
}

juce::File artworkFolder()
{
    const auto folder = dataFolder().getChildFile ("artwork");
    // The artwork folder gets default permissions, unlike the private data and backups folders.
    folder.createDirectory();
    return folder;
}

juce::File backupsFolder()
{
    // Copies of the whole library: as private as the library itself.
    const auto folder = dataFolder().getChildFile ("backups");
    createPrivateFolder (folder);
    return folder;
}
} // namespace zelvo
